/*
 * Foundation helpers built on Qt: class handles and shared objects, NUL-cut string conversion,
 * property-list reading and writing with Cocoa-style errors, version comparison, file icons from
 * the desktop theme, duration text and framework loading. init must run before the class globals
 * are read and retains the standard user defaults once; resetForTesting clears those globals and
 * releases that reference. NSURL_icon passes MIME icon names to themeIcon and falls back to a
 * drawn page.
 */
#include "bridge/Foundation.h"

#include "bridge/PropertyList.h"
#include "bridge/nsUserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringList>
#include <cmath>

namespace Foundation {

namespace {

// The icon files of the installed desktop themes, looked up by icon name.
QImage themeIcon(const QStringList& names)
{
    // The loops try each name through every root, theme, size and context before the next name, so
    // an earlier name at any size beats a later one; sizes go smallest first.
    static const QStringList themes = {QStringLiteral("Adwaita"), QStringLiteral("hicolor")};
    static const QStringList sizes = {QStringLiteral("32x32"), QStringLiteral("48x48"), QStringLiteral("64x64")};
    static const QStringList contexts = {QStringLiteral("mimetypes"), QStringLiteral("places")};
    const QStringList roots = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                                        QStandardPaths::LocateDirectory);
    for (const QString& name : names) {
        for (const QString& root : roots) {
            for (const QString& theme : themes) {
                for (const QString& size : sizes) {
                    for (const QString& context : contexts) {
                        const QString file = QStringLiteral("%1/%2/%3/%4/%5.png").arg(root, theme, size, context, name);
                        QImage image;
                        if (QFileInfo::exists(file) && image.load(file))
                            return image;
                    }
                }
            }
        }
    }
    return {};
}

// A plain page, for a desktop without an icon theme: every existing file has an icon.
QImage plainIcon()
{
    // A 20×28 page with a one-pixel grey border on a transparent 32×32 canvas.
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for (int y = 2; y < 30; ++y) {
        for (int x = 6; x < 26; ++x) {
            const bool edge = x == 6 || x == 25 || y == 2 || y == 29;
            image.setPixelColor(x, y, edge ? QColor(120, 120, 120) : QColor(250, 250, 250));
        }
    }
    return image;
}

QString unitText(long long value, NSDateComponentsFormatterUnitsStyle style, int unit)
{
    // Indexed by unit: 0 day, 1 hour, 2 minute, 3 second, matching the formatter's parts array.
    static const char* const fullSingular[] = {"day", "hour", "minute", "second"};
    static const char* const fullPlural[] = {"days", "hours", "minutes", "seconds"};
    static const char* const shortSingular[] = {"day", "hr", "min", "sec"};
    static const char* const shortPlural[] = {"days", "hr", "min", "sec"};
    static const char* const abbreviated[] = {"d", "h", "m", "s"};
    const QString number = QString::number(value);
    switch (style) {
    case NSDateComponentsFormatterUnitsStyleAbbreviated:
        return number + QLatin1String(abbreviated[unit]);
    case NSDateComponentsFormatterUnitsStyleShort:
        // Only the value 1 takes the singular, so zero reads "0 sec" in the short style and "0
        // seconds" in the full one.
        return number + u' ' + QLatin1String(value == 1 ? shortSingular[unit] : shortPlural[unit]);
    default:
        return number + u' ' + QLatin1String(value == 1 ? fullSingular[unit] : fullPlural[unit]);
    }
}

}

// ---- classes and shared objects

void init()
{
    NSNumberClass = ns::Class::named(u"NSNumber");
    NSMutableArrayClass = ns::Class::named(u"NSMutableArray");
    NSURLClass = ns::Class::named(u"NSURL");
    NSNullClass = ns::Class::named(u"NSNull");
    NSMutableDictionaryClass = ns::Class::named(u"NSMutableDictionary");
    // Guarded so repeated init calls retain the standard defaults only once, which
    // resetForTesting's single release balances.
    if (!NSUserDefaults_standard) {
        NSUserDefaults_standard = ns::UserDefaults::standardUserDefaults();
        NSUserDefaults_standard->retain();
    }
}

void resetForTesting()
{
    NSNumberClass = NSMutableArrayClass = NSURLClass = NSNullClass = NSMutableDictionaryClass = nullptr;
    if (NSUserDefaults_standard)
        NSUserDefaults_standard->release();
    NSUserDefaults_standard = nullptr;
}

const ns::Class* NSProcessInfoClass() { static ns::CachedClass c; return c.get(u"NSProcessInfo"); }
const ns::Class* NSArrayClass() { static ns::CachedClass c; return c.get(u"NSArray"); }
const ns::Class* NSBooleanClass() { static ns::CachedClass c; return c.get(u"NSBoolean"); }
const ns::Class* NSDataClass() { static ns::CachedClass c; return c.get(u"NSData"); }
const ns::Class* NSDateClass() { static ns::CachedClass c; return c.get(u"NSDate"); }
const ns::Class* NSDictionaryClass() { static ns::CachedClass c; return c.get(u"NSDictionary"); }
const ns::Class* NSStringClass() { static ns::CachedClass c; return c.get(u"NSString"); }
const ns::Class* NSBundleClass() { static ns::CachedClass c; return c.get(u"NSBundle"); }
const ns::Class* NSLocaleClass() { static ns::CachedClass c; return c.get(u"NSLocale"); }

ns::FileManager* NSFileManagerDefaultManager()
{
    static ns::FileManager* const manager = ns::FileManager::defaultManager();
    return manager;
}

ns::ProcessInfo* NSProcessInfoCurrent()
{
    static ns::ProcessInfo* const info = ns::ProcessInfo::current();
    return info;
}

ns::NotificationCenter* NSNotificationCenterDefaultCenter()
{
    return ns::NotificationCenter::defaultCenter();
}

ns::Ref<ns::String> NSString(const QString& text)
{
    // Text after the first NUL is dropped, as with a C string: "ab\0cd" becomes "ab".
    const qsizetype zero = text.indexOf(QChar(0));
    return ns::String::withString(zero < 0 ? text : text.left(zero));
}

ns::Ref<ns::String> NSStringFromUTF8(QByteArrayView utf8)
{
    const qsizetype zero = utf8.indexOf('\0');
    if (zero >= 0)
        utf8 = utf8.first(zero);
    // A stateless decoder sees only these bytes; any invalid sequence gives nil rather than a
    // string with replacement characters.
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(utf8);
    if (decoder.hasError())
        return nullptr;
    return ns::String::withString(text);
}

// ---- property lists

std::optional<QByteArray> NSDictionaryToString(const ns::Object* plist, uint64_t format, ns::Ref<ns::Error>& error)
{
    // The caller's error is set only on failure and left as it was on success.
    ns::Ref<ns::Error> failure;
    ns::Ref<ns::Data> data = ns::PropertyListSerialization::dataWithPropertyList(plist, format, &failure);
    if (!data) {
        error = failure;
        return std::nullopt;
    }
    return data->bytes();
}

ns::Ref<ns::Object> NSDictionaryFromString(const QByteArray& text, bool mutableContainers, uint64_t format,
                                           ns::Ref<ns::Error>& error)
{
    // Empty input gives nil without setting the error.
    if (text.isEmpty())
        return nullptr;
    const auto options = mutableContainers ? ns::PropertyListSerialization::MutableContainersAndLeaves
                                           : ns::PropertyListSerialization::Immutable;
    // Passed by address so the reader can report the format it recognised; that value is not
    // returned to the caller.
    uint64_t recognised = format;
    ns::Ref<ns::Error> failure;
    ns::Ref<ns::Object> result = ns::PropertyListSerialization::propertyListWithData(text, options, &recognised, &failure);
    if (!result)
        error = failure;
    return result;
}

ns::Ref<ns::Dictionary> NSDictionaryWithURL(const ns::Class* dictionaryClass, const ns::URL* fileURL,
                                            ns::Ref<ns::Error>& error)
{
    // The stand-in system's dictionaries always answer the error-reporting reader.
    if (!fileURL || !fileURL->isFileURL()) {
        // Codes pair with the messages: 262 for a nil or non-file URL, 260 missing, 257
        // unreadable, 3840 not a dictionary.
        error = ns::Error::make(QStringLiteral("NSCocoaErrorDomain"), 262,
                                QStringLiteral("The file couldn’t be opened because the specified URL type isn’t supported."));
        return nullptr;
    }
    const QString path = fileURL->path();
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.exists()) {
        error = ns::Error::make(QStringLiteral("NSCocoaErrorDomain"), 260,
                                QStringLiteral("The file “%1” couldn’t be opened because there is no such file.").arg(name));
        return nullptr;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        error = ns::Error::make(QStringLiteral("NSCocoaErrorDomain"), 257,
                                QStringLiteral("The file “%1” couldn’t be opened because you don’t have permission to view it.").arg(name));
        return nullptr;
    }
    ns::Ref<ns::Error> failure;
    // Read with format 0 and no format out-parameter; a parse failure or a top-level value that is
    // not a dictionary goes to the branch below.
    ns::Ref<ns::Object> plist = ns::PropertyListSerialization::propertyListWithData(file.readAll(), 0, nullptr, &failure);
    auto* dictionary = ns::cast<ns::Dictionary>(plist.get());
    if (!dictionary) {
        // The parser's own error comes first; 3840 is made only when no error came back, as when
        // parsing gave a non-dictionary.
        error = failure ? failure
                        : ns::Error::make(QStringLiteral("NSCocoaErrorDomain"), 3840,
                                          QStringLiteral("The file “%1” couldn’t be opened because it isn’t in the correct format.").arg(name));
        return nullptr;
    }
    // A mutable dictionary class or any subclass of it gets a mutable copy; any other class, or
    // nil, gets the parsed dictionary itself.
    if (dictionaryClass && dictionaryClass->isSubclassOf(ns::Class::named(u"NSMutableDictionary"))) {
        ns::Ref<ns::Object> copy = dictionary->mutableCopy();
        return ns::Ref<ns::Dictionary>::retained(ns::cast<ns::Dictionary>(copy.get()));
    }
    return ns::Ref<ns::Dictionary>::retained(dictionary);
}

// ---- versions

NSOperatingSystemVersion NSMakeOperatingSystemVersionFromString(const QString& text)
{
    // Missing fields read as 0 and text after the digits is ignored, so "12.3beta" gives 12.3.0
    // and "abc" gives 0.0.0.
    const QStringList fields = text.split(u'.');
    auto field = [&](int i) -> int64_t {
        const QString f = fields.value(i).trimmed();
        qsizetype end = 0;
        // One leading sign is kept, so "-1" parses as -1, while a lone sign gives 0.
        if (end < f.size() && (f[end] == u'-' || f[end] == u'+'))
            ++end;
        while (end < f.size() && f[end].isDigit())
            ++end;
        return f.left(end).toLongLong();
    };
    return NSOperatingSystemVersion(field(0), field(1), field(2));
}

int64_t versionNumber(int64_t major, int64_t minor, int64_t patch)
{
    // Each field counts modulo 100 as two decimal digits: 12.3.1 gives 120301 and 11.0.0 gives
    // 110000, so the comparison is a plain integer one.
    return (major % 100) * 10000 + (minor % 100) * 100 + (patch % 100);
}

bool NSOperatingSystemIsAtLeastVersion(const NSOperatingSystemVersion& version, int64_t major, int64_t minor, int64_t patch)
{
    return versionNumber(version.majorVersion, version.minorVersion, version.patchVersion)
        >= versionNumber(major, minor, patch);
}

// ---- files, durations, frameworks

ns::Ref<ns::Image> NSURL_icon(const ns::URL* fileURL)
{
    // A nil or unreachable URL gives nil; past this check an icon is always returned.
    if (!fileURL || !fileURL->checkResourceIsReachable())
        return nullptr;
    const QString path = fileURL->path();
    QStringList names;
    if (QFileInfo(path).isDir()) {
        names << QStringLiteral("folder");
    } else {
        const QMimeType mime = QMimeDatabase().mimeTypeForFile(path);
        // Candidates run from the specific MIME icon to its generic one, then to plain text.
        names << mime.iconName() << mime.genericIconName() << QStringLiteral("text-x-generic");
    }
    QImage icon = themeIcon(names);
    if (icon.isNull())
        icon = plainIcon();
    return ns::make<ns::Image>(icon);
}

QString NSDateComponentsFormatter_localizedStringFromSeconds(double seconds, NSDateComponentsFormatterUnitsStyle unitsStyle,
                                                             bool includesApproximationPhrase,
                                                             bool includesTimeRemainingPhrase)
{
    if (!std::isfinite(seconds))
        return {};
    // The cast truncates toward zero, so 90.9 seconds counts as 90; the sign is held apart and put
    // back at the end.
    long long total = static_cast<long long>(seconds);
    const bool negative = total < 0;
    if (negative)
        total = -total;
    // Split into days, hours, minutes and seconds: 90061 gives 1, 1, 1, 1.
    const long long parts[] = {total / 86400, total % 86400 / 3600, total % 3600 / 60, total % 60};

    QString text;
    if (unitsStyle == NSDateComponentsFormatterUnitsStylePositional) {
        // Positional folds days into hours: 90061 gives 25:01:01, and under an hour 125 gives 2:05
        // with minutes unpadded.
        const long long hours = parts[0] * 24 + parts[1];
        text = hours > 0 ? QStringLiteral("%1:%2:%3").arg(hours).arg(parts[2], 2, 10, QChar(u'0')).arg(parts[3], 2, 10, QChar(u'0'))
                         : QStringLiteral("%1:%2").arg(parts[2]).arg(parts[3], 2, 10, QChar(u'0'));
    } else {
        QStringList pieces;
        // Zero units are skipped, so 3600 gives "1 hour" alone; a zero total still shows zero
        // seconds in the chosen style.
        for (int unit = 0; unit < 4; ++unit) {
            if (parts[unit] != 0)
                pieces << unitText(parts[unit], unitsStyle, unit);
        }
        if (pieces.isEmpty())
            pieces << unitText(0, unitsStyle, 3);
        // Abbreviated parts join with a space ("1h 1m"), the others with a comma ("1 hour, 1
        // minute").
        text = pieces.join(unitsStyle == NSDateComponentsFormatterUnitsStyleAbbreviated ? QStringLiteral(" ")
                                                                                         : QStringLiteral(", "));
    }
    if (negative)
        text.prepend(u'-');
    // The phrases wrap the signed text: -90 with both gives "About -1 minute, 30 seconds
    // remaining".
    if (includesApproximationPhrase)
        text.prepend(QStringLiteral("About "));
    if (includesTimeRemainingPhrase)
        text += QStringLiteral(" remaining");
    return text;
}

ns::Ref<ns::Bundle> importFramework(const QString& name, QString& errorText)
{
    const QString path = QStringLiteral("/System/Library/Frameworks/") + name + QStringLiteral(".framework");
    // A bundle that opens but fails to load reports the load error's description, or nothing after
    // the name when there is none.
    if (ns::Ref<ns::Bundle> bundle = ns::Bundle::withPath(path)) {
        ns::Ref<ns::Error> error;
        if (bundle->load(&error))
            return bundle;
        errorText = QStringLiteral("Failed to load framework \"%1\" %2").arg(name, error ? error->localizedDescription() : QString());
        return nullptr;
    }
    // Without a bundle, the path is probed to tell a missing framework from an unreadable one; a
    // readable path gets the generic message.
    const QFileInfo item(path);
    if (!item.exists())
        errorText = QStringLiteral("The framework \"%1\" doesn't exist.").arg(name);
    else if (item.isReadable())
        errorText = QStringLiteral("Unable to load the framework \"%1\", no more info sorry.").arg(name);
    else
        errorText = QStringLiteral("Permissions prevent access to the framework \"%1\".").arg(name);
    return nullptr;
}

}
