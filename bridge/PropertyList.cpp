/*
 * Converts the native object tree to and from libplist nodes, and through them to and from XML or
 * binary bytes. toPlist walks the tree when writing and fromPlist when reading. Both stop at the
 * first failure and leave an error object in the Cocoa domain, with one code for unwritable lists
 * and another for unreadable data. The public calls check their input, own the libplist root
 * through PlistPtr, and write errors to the caller's slot, or to a local one when none is given.
 */
#include "bridge/PropertyList.h"

#include "fw/PropertyListNodes.h"

#include <plist/plist.h>

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace ns {

namespace {

// Every error made here uses this domain.
const QString kCocoaDomain = QStringLiteral("NSCocoaErrorDomain");
// Code for every read failure.
constexpr long long kReadCorruptError = 3840;
// Code for every write failure.
constexpr long long kWriteInvalidError = 3851;

using fw::PlistPtr;

Ref<Error> invalidForFormat(uint64_t format, const QString& why)
{
    return Error::make(kCocoaDomain, kWriteInvalidError,
                       QStringLiteral("Property list invalid for format: %1 (%2)").arg(format).arg(why));
}

Ref<Error> corrupt(const QString& why)
{
    return Error::make(kCocoaDomain, kReadCorruptError,
                       QStringLiteral("The data couldn’t be read because it isn’t in the correct format. (%1)").arg(why));
}

// The system names the offending value by its Core Foundation type.
QString cfTypeName(const Object* o)
{
    // Only these three get their Core Foundation names; any other object is named by its own class
    // name.
    if (cast<Null>(o))
        return QStringLiteral("CFNull");
    if (cast<URL>(o))
        return QStringLiteral("CFURL");
    if (cast<Number>(o))
        return QStringLiteral("CFNumber");
    return o->className();
}

// ---- writing

plist_t toPlist(const Object* o, uint64_t format, int depth, Ref<Error>* error)
{
    // The root is depth 0 and each nested container adds one, so deeper trees fail before any
    // output is made.
    if (depth > PropertyListSerialization::kMaxDepth) {
        *error = invalidForFormat(format, QStringLiteral("property list nested too deeply"));
        return nullptr;
    }
    if (const auto* s = cast<String>(o))
        return plist_new_string(s->string().toUtf8().constData());
    if (const auto* n = cast<Number>(o)) {
        // Booleans are tested before reals and integers so that a flag is written as a boolean,
        // not as 0 or 1.
        if (n->isBoolean())
            return plist_new_bool(n->boolValue());
        if (n->isReal())
            return plist_new_real(n->doubleValue());
        // Integers go into the unsigned 64-bit node, which fromPlist reads back as signed.
        return plist_new_uint(n->unsignedLongLongValue());
    }
    if (const auto* d = cast<Data>(o))
        return plist_new_data(d->bytes().constData(), uint64_t(d->length()));
    if (const auto* date = cast<Date>(o)) {
        const double since = date->timeIntervalSinceReferenceDate();
        const double whole = std::floor(since);
        // The library keeps seconds since 2001 in 32 bits (1933 to 2069).
        if (!std::isfinite(since) || whole < INT32_MIN || whole > INT32_MAX) {
            *error = invalidForFormat(format, QStringLiteral("date out of range"));
            return nullptr;
        }
        // Example: 10.25 gives whole 10 and usec 250000, and -0.25 gives whole -1 and usec 750000.
        // A fraction that rounds up to 1000000 is held at 999999 so that it stays within one
        // second.
        const int32_t usec = std::min<int32_t>(999999, int32_t(std::lround((since - whole) * 1e6)));
        return plist_new_date(int32_t(whole), usec);
    }
    if (const auto* a = cast<Array>(o)) {
        // PlistPtr frees the partly built array if a child fails and the function returns early.
        PlistPtr array(plist_new_array());
        for (const auto& item : a->items()) {
            plist_t child = toPlist(item.get(), format, depth + 1, error);
            if (!child)
                return nullptr;
            // The array takes ownership of the child node.
            plist_array_append_item(array.get(), child);
        }
        return array.release();
    }
    if (const auto* d = cast<Dictionary>(o)) {
        // Keys are written sorted, as the system's writer does, so equal dictionaries
        // always give equal bytes.
        std::vector<const Dictionary::Entry*> entries;
        for (const auto& entry : d->entries()) {
            if (!cast<String>(entry.key.get())) {
                *error = invalidForFormat(format, QStringLiteral("property list dictionaries may only have keys which are CFStrings, not '%1'")
                                                      .arg(cfTypeName(entry.key.get())));
                return nullptr;
            }
            entries.push_back(&entry);
        }
        // QString ordering compares UTF-16 code units, so "B" comes before "a".
        std::sort(entries.begin(), entries.end(), [](const auto* a, const auto* b) {
            return cast<String>(a->key.get())->string() < cast<String>(b->key.get())->string();
        });
        PlistPtr dict(plist_new_dict());
        for (const auto* entry : entries) {
            plist_t child = toPlist(entry->value.get(), format, depth + 1, error);
            if (!child)
                return nullptr;
            // Each key is written as UTF-8 text.
            plist_dict_set_item(dict.get(), cast<String>(entry->key.get())->string().toUtf8().constData(), child);
        }
        return dict.release();
    }
    *error = invalidForFormat(format, QStringLiteral("property lists cannot contain objects of type '%1'").arg(cfTypeName(o)));
    return nullptr;
}

// ---- reading

Ref<Object> fromPlist(plist_t node, uint64_t options, Ref<Error>* error)
{
    // Immutable gives neither mutable containers nor mutable leaves, and
    // MutableContainersAndLeaves gives both. Any other value gives mutable containers only.
    const bool mutableContainers = options != PropertyListSerialization::Immutable;
    const bool mutableLeaves = options == PropertyListSerialization::MutableContainersAndLeaves;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t v = 0;
        plist_get_bool_val(node, &v);
        // Any nonzero stored value reads as true.
        return Number::withBool(v != 0);
    }
    case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        // The formats store signed 64-bit integers.
        return Number::withLongLong(static_cast<long long>(v));
    }
    case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(node, &v);
        return Number::withDouble(v);
    }
    case PLIST_STRING:
    // Dictionary keys and strings read alike.
    case PLIST_KEY: {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        const QString s = QString::fromUtf8(text, qsizetype(length));
        if (mutableLeaves)
            return make<MutableString>(s);
        return make<String>(s);
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        QByteArray data(bytes, qsizetype(length));
        if (mutableLeaves)
            return make<MutableData>(std::move(data));
        return make<Data>(std::move(data));
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // Example: sec 0 and usec 500000 read as half a second after the reference date.
        return Date::withTimeIntervalSince1970(Date::kReferenceDateSince1970 + sec + usec / 1e6);
    }
    case PLIST_ARRAY: {
        QList<Ref<Object>> items;
        const uint32_t n = plist_array_get_size(node);
        items.reserve(n);
        for (uint32_t i = 0; i < n; ++i) {
            // The failing child has already set the error, so the nil is only passed up.
            Ref<Object> item = fromPlist(plist_array_get_item(node, i), options, error);
            if (!item)
                return nullptr;
            items.append(std::move(item));
        }
        if (mutableContainers)
            return make<MutableArray>(std::move(items));
        return Array::withObjects(std::move(items));
    }
    case PLIST_DICT: {
        std::vector<Dictionary::Entry> entries;
        // The callback answers false on a failed value, and a false result from the walk gives nil
        // with the child's error.
        const bool complete = fw::forEachPlistEntry(node, [&](const QString& key, plist_t value) {
            Ref<Object> v = fromPlist(value, options, error);
            if (!v)
                return false;
            entries.push_back({make<String>(key), std::move(v)});
            return true;
        });
        if (!complete)
            return nullptr;
        if (mutableContainers)
            return make<MutableDictionary>(std::move(entries));
        return Dictionary::withEntries(std::move(entries));
    }
    default:
        *error = corrupt(QStringLiteral("unsupported value type"));
        return nullptr;
    }
}

}

Ref<Data> PropertyListSerialization::dataWithPropertyList(const Object* plist, uint64_t format, Ref<Error>* error)
{
    Ref<Error> local;
    // The caller may pass no error slot; errors then go to a local one and are dropped.
    Ref<Error>* err = error ? error : &local;
    // Only the XML and binary formats are written.
    if (format != XMLFormat && format != BinaryFormat) {
        *err = invalidForFormat(format, QStringLiteral("property list format not supported"));
        return nullptr;
    }
    if (!plist) {
        *err = invalidForFormat(format, QStringLiteral("property list is nil"));
        return nullptr;
    }
    Ref<Error> failure;
    PlistPtr root(toPlist(plist, format, 0, &failure));
    // The error is copied into the caller's slot only on failure.
    if (!root) {
        *err = failure;
        return nullptr;
    }
    char* out = nullptr;
    uint32_t length = 0;
    if (format == XMLFormat)
        plist_to_xml(root.get(), &out, &length);
    else
        plist_to_bin(root.get(), &out, &length);
    // A serializer that produced no buffer is reported as a write failure.
    if (!out) {
        *err = invalidForFormat(format, QStringLiteral("the property list could not be written"));
        return nullptr;
    }
    // The bytes are copied first, then the buffer is freed by the free call that matches its
    // format.
    auto data = make<Data>(QByteArray(out, qsizetype(length)));
    if (format == XMLFormat)
        plist_to_xml_free(out);
    else
        plist_to_bin_free(out);
    return data;
}

Ref<Object> PropertyListSerialization::propertyListWithData(const QByteArray& data, uint64_t options,
                                                            uint64_t* format, Ref<Error>* error)
{
    Ref<Error> local;
    Ref<Error>* err = error ? error : &local;
    // Empty input is corrupt data, not an empty list.
    if (data.isEmpty()) {
        *err = corrupt(QStringLiteral("no data"));
        return nullptr;
    }
    // The library takes a 32-bit length, so larger input is refused before the narrowing casts
    // below.
    if (data.size() > qsizetype(UINT32_MAX)) {
        *err = corrupt(QStringLiteral("too large"));
        return nullptr;
    }
    // Detected before parsing so that the format can be reported on success.
    const bool binary = plist_is_binary(data.constData(), uint32_t(data.size())) != 0;
    if (const fw::PlistBytesProblem problem = fw::checkPlistBytes(data); problem != fw::PlistBytesProblem::None) {
        *err = corrupt(QStringLiteral("the property list ") + QLatin1String(fw::describePlistBytesProblem(problem)));
        return nullptr;
    }
    plist_t parsed = nullptr;
    // The call's result is not checked; success is judged by whether a root was produced.
    plist_from_memory(data.constData(), uint32_t(data.size()), &parsed);
    PlistPtr root(parsed);
    if (!root) {
        *err = corrupt(QStringLiteral("no property list"));
        return nullptr;
    }
    Ref<Error> failure;
    Ref<Object> result = fromPlist(root.get(), options, &failure);
    if (!result) {
        *err = failure;
        return nullptr;
    }
    // The format is written only when parsing succeeds.
    if (format)
        *format = binary ? BinaryFormat : XMLFormat;
    return result;
}

}
