/*
 * hostValue tests an object's class in a fixed order and hands it to one converter per kind.
 * Dictionaries and arrays call hostValue again for each element, so nested containers convert
 * depth first. Numbers are typed by their type code, and colours go through hostColor.
 */
#include "bridge/HostValue.h"

#include "bridge/AppKit.h"
#include "bridge/Foundation.h"
#include "bridge/Log.h"
#include "fw/Date.h"
#include "fw/Text.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QUrl>
#include <cmath>
#include <cstring>

namespace ns {

namespace {

// A "c" code gives a bool only when the object's class is __NSCFBoolean, and otherwise a char
// widened to qint32. Unsigned 8- and 16-bit codes are not listed and fall to the last case.
QVariant numberValue(const Number* n)
{
    const char* code = n->objCType();
    if (std::strcmp(code, "c") == 0) {
        if (n->className() == QLatin1String("__NSCFBoolean"))
            return QVariant(n->boolValue());
        return QVariant(qint32(n->charValue()));
    }
    if (std::strcmp(code, "i") == 0)
        return QVariant(qint32(n->intValue()));
    if (std::strcmp(code, "s") == 0)
        return QVariant(qint32(n->shortValue()));
    if (std::strcmp(code, "l") == 0)
        return QVariant(qint64(n->longValue()));
    if (std::strcmp(code, "q") == 0)
        return QVariant(qint64(n->longLongValue()));
    if (std::strcmp(code, "I") == 0)
        return QVariant(quint32(n->unsignedIntValue()));
    if (std::strcmp(code, "S") == 0)
        return QVariant(quint32(n->unsignedShortValue()));
    if (std::strcmp(code, "L") == 0)
        return QVariant(quint64(n->unsignedLongValue()));
    if (std::strcmp(code, "Q") == 0)
        return QVariant(quint64(n->unsignedLongLongValue()));
    if (std::strcmp(code, "f") == 0)
        return QVariant(n->floatValue());
    if (std::strcmp(code, "d") == 0)
        return QVariant(n->doubleValue());
    if (std::strcmp(code, "B") == 0)
        return QVariant(n->boolValue());
    // An unknown code is logged, not raised, and the value is then read as unsigned 64-bit.
    log(QStringLiteral("KIV.HostValue unknown NSNumber type: \"%1\".").arg(QLatin1String(code)));
    return QVariant(quint64(n->unsignedLongLongValue()));
}

// NSNull counts as nil, so container entries holding either are dropped alike.
bool isNullOrNil(const Object* o)
{
    return !o || o->isKindOfClass(Foundation::NSNullClass);
}

// An empty dictionary gives an invalid QVariant, not an empty map. Keys become text by converting
// them too, so two keys with the same text keep only the one inserted last.
QVariant dictionaryValue(const Dictionary* d)
{
    Ref<Array> keys = d->allKeys();
    const qsizetype n = keys->count();
    if (n == 0)
        return {};
    QVariantMap result;
    for (qsizetype i = 0; i < n; ++i) {
        const Object* k = keys->objectAtIndex(i);
        if (isNullOrNil(k))
            continue;
        const Object* v = d->objectForKey(k);
        if (isNullOrNil(v))
            continue;
        const QVariant cv = hostValue(v);
        // A value that converts to nothing drops its whole entry.
        if (!cv.isValid())
            continue;
        result.insert(hostValue(k).toString(), cv);
    }
    return result;
}

QVariant arrayValue(const Array* a)
{
    const qsizetype n = a->count();
    if (n == 0)
        return {};
    // Only the first element decides the list's type. When it is a dictionary, every element that
    // is not a dictionary is dropped, so [dictionary, 3, dictionary] gives two maps.
    if (a->objectAtIndex(0)->isKindOfClass(Foundation::NSDictionaryClass())) {
        // An empty dictionary converts to nil and stands in the list as an empty map.
        QList<QVariantMap> dictionaries;
        for (qsizetype i = 0; i < n; ++i) {
            const Object* element = a->objectAtIndex(i);
            if (element->isKindOfClass(Foundation::NSDictionaryClass()))
                dictionaries.append(hostValue(element).toMap());
        }
        return QVariant::fromValue(dictionaries);
    }
    QVariantList values;
    for (qsizetype i = 0; i < n; ++i) {
        const Object* element = a->objectAtIndex(i);
        if (isNullOrNil(element))
            continue;
        // Here an element that converts to nothing stays in the list as an invalid QVariant,
        // unlike a dictionary entry.
        values.append(hostValue(element));
    }
    return values;
}

// The framework's date for a moment: the wall clock of 1970-01-01 00:00:00 local time
// moved by the seconds since then, keeping the offset the zone had on that day.
QVariant dateValue(const Date* date)
{
    fw::Date d(1970, 1, 1, 0, 0, 0);
    // Example: a moment 86400 s after the epoch, with GMTOffset giving 2, moves the start by 86400
    // + 7200 s to 1970-01-02 02:00.
    d.setTotalSeconds(d.TotalSeconds() + date->timeIntervalSince1970() + 3600.0 * d.GMTOffset());
    return QVariant::fromValue(d);
}

}

// NSNumber is tested before strings and booleans, so every NSNumber, booleans included, is typed
// by numberValue.
QVariant hostValue(const Object* o)
{
    if (!o)
        return {};
    if (o->isKindOfClass(Foundation::NSNumberClass))
        return numberValue(static_cast<const Number*>(o));
    // The constant-string class is looked up by name at each call, and when the lookup gives nil
    // the test is skipped.
    if (const Class* constant = Class::named(u"NSCFConstantString"); constant && o->isKindOfClass(constant))
        return o->description();
    if (o->isKindOfClass(Foundation::NSStringClass()))
        return static_cast<const String*>(o)->string();
    if (o->isKindOfClass(Foundation::NSBooleanClass()))
        return QVariant(static_cast<const Number*>(o)->boolValue());
    if (o->isKindOfClass(Foundation::NSURLClass)) {
        const QString text = static_cast<const URL*>(o)->absoluteString();
        if (fw::eq(text.left(7), QStringLiteral("file://")))
            return QVariant::fromValue(QFileInfo(QDir::cleanPath(QUrl(text).toLocalFile())));
        return text;
    }
    if (o->isKindOfClass(AppKit::NSColorClass))
        return hostColor(static_cast<const Color*>(o));
    if (o->isKindOfClass(Foundation::NSDictionaryClass()))
        return dictionaryValue(static_cast<const Dictionary*>(o));
    if (o->isKindOfClass(Foundation::NSArrayClass()))
        return arrayValue(static_cast<const Array*>(o));
    if (o->isKindOfClass(Foundation::NSDateClass()))
        return dateValue(static_cast<const Date*>(o));
    if (o->isKindOfClass(Foundation::NSDataClass()))
        return static_cast<const Data*>(o)->bytes();
    log(QStringLiteral("KIV.HostValue unable to obtain that dataType as it's not supported at this time:")
        + o->className() + u'\n' + o->debugDescription());
    return {};
}

QColor hostColor(const Color* color)
{
    if (Ref<Color> rgb = color->colorUsingGenericRGB()) {
        double r = 0, g = 0, b = 0, a = 0;
        rgb->getRGBA(&r, &g, &b, &a);
        // Example: alpha 0.5 gives transparency trunc(127.5) = 127, so the result's alpha is 128.
        // Each colour channel is also truncated, so 0.5 becomes 127.
        const int transparency = int(std::trunc(255.0 - 255.0 * a));
        return QColor(int(255.0 * r), int(255.0 * g), int(255.0 * b), 255 - transparency);
    }
    // Made on first use and kept: the one pixel a colour without components is drawn into.
    static QImage pixel(1, 1, QImage::Format_ARGB32);
    // Cleared at each call so an earlier colour cannot show through.
    pixel.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished drawing before the pixel is
        // read.
        QPainter painter(&pixel);
        // Source mode replaces the pixel instead of blending, so the pattern's own alpha is what
        // is read.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRect(0, 0, 1, 1), QBrush(color->patternImage()));
    }
    return pixel.pixelColor(0, 0);
}

}
