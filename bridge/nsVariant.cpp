/*
 * Converts between QVariant values, as the framework store holds them, and the native Foundation
 * objects, recursing through lists and maps. A conversion is all or nothing: one element that
 * cannot be converted makes the whole result nil or an invalid variant.
 */
#include "bridge/nsVariant.h"

#include <QDateTime>
#include <limits>

namespace ns {

Ref<Object> objectFromVariant(const QVariant& value)
{
    // Every integer type but ULongLong becomes a "q" number; ULongLong stays unsigned so values
    // above 2^63-1 keep their value. Bool becomes a boolean number, which variantFromObject turns
    // back into bool.
    switch (value.typeId()) {
    case QMetaType::Bool:
        return Number::withBool(value.toBool());
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return Number::withLongLong(value.toLongLong());
    case QMetaType::ULongLong:
        return Number::withUnsignedLongLong(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return Number::withDouble(value.toDouble());
    case QMetaType::QString:
        return make<String>(value.toString());
    case QMetaType::QByteArray:
        return make<Data>(value.toByteArray());
    case QMetaType::QDateTime:
        // Milliseconds since the epoch divided by 1000, so 1500 ms becomes 1.5 seconds.
        return Date::withTimeIntervalSince1970(double(value.toDateTime().toMSecsSinceEpoch()) / 1000.0);
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        QList<Ref<Object>> items;
        for (const QVariant& item : value.toList()) {
            Ref<Object> o = objectFromVariant(item);
            if (!o)
                return nullptr;
            items.append(std::move(o));
        }
        return Array::withObjects(std::move(items));
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        std::vector<Dictionary::Entry> entries;
        // A hash goes through toMap too, so its entries come out in key order; each key becomes a
        // String.
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            Ref<Object> o = objectFromVariant(it.value());
            if (!o)
                return nullptr;
            entries.push_back({make<String>(it.key()), std::move(o)});
        }
        return Dictionary::withEntries(std::move(entries));
    }
    default:
        return nullptr;
    }
}

QVariant variantFromObject(const Object* o)
{
    // The boolean test comes first because a boolean number is also a signed "c" number and would
    // otherwise go out as an integer.
    if (const auto* n = cast<Number>(o)) {
        if (n->isBoolean())
            return n->boolValue();
        if (n->isReal())
            return n->doubleValue();
        // Unsigned values above 2^63-1 become quint64 so 9223372036854775808 survives; all other
        // integers go out as qint64.
        if (n->isUnsigned() && n->unsignedLongLongValue() > quint64(std::numeric_limits<qint64>::max()))
            return QVariant(quint64(n->unsignedLongLongValue()));
        return QVariant(qint64(n->longLongValue()));
    }
    if (const auto* s = cast<String>(o))
        return s->string();
    if (const auto* d = cast<Data>(o))
        return d->bytes();
    if (const auto* date = cast<Date>(o))
        return QDateTime::fromMSecsSinceEpoch(qint64(date->timeIntervalSince1970() * 1000.0), Qt::UTC);
    if (const auto* a = cast<Array>(o)) {
        QVariantList list;
        for (const auto& item : a->items()) {
            const QVariant v = variantFromObject(item.get());
            if (!v.isValid())
                return {};
            list.append(v);
        }
        return list;
    }
    if (const auto* d = cast<Dictionary>(o)) {
        QVariantMap map;
        for (const auto& entry : d->entries()) {
            // Keys must be Strings; any other key type makes the whole dictionary an invalid
            // variant.
            const auto* key = cast<String>(entry.key.get());
            const QVariant v = variantFromObject(entry.value.get());
            if (!key || !v.isValid())
                return {};
            map.insert(key->string(), v);
        }
        return map;
    }
    // Any other class, the null object included, has no variant form.
    return {};
}

bool isNumberVariant(const QVariant& value)
{
    // Bool counts as a number here, since a boolean is an NSNumber.
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

}
