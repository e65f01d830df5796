#pragma once
// The Foundation module: native strings, class handles and shared objects looked up once,
// the value structures, property-list text, framework loading, version comparison, file
// icons and duration texts.
#include "bridge/FoundationTypes.h"
#include "bridge/nsAppKit.h"
#include "bridge/nsSystem.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <limits>
#include <optional>

namespace ns {
class UserDefaults;
}

namespace Foundation {

// Set by init(); nil before.
inline const ns::Class* NSNumberClass = nullptr;
inline const ns::Class* NSMutableArrayClass = nullptr;
inline const ns::Class* NSURLClass = nullptr;
inline const ns::Class* NSNullClass = nullptr;
inline const ns::Class* NSMutableDictionaryClass = nullptr;
// The standard user defaults, retained once by init() for the life of the process.
inline ns::UserDefaults* NSUserDefaults_standard = nullptr;

inline constexpr uint64_t NSUIntegerMax = std::numeric_limits<uint64_t>::max();

// Fills the properties above, in their order. Called once by the kit's set-up.
void init();
// Puts the properties above back to nil, as before init(); for tests only.
void resetForTesting();

// Looked up on their first read and kept, also when the lookup gave nil.
const ns::Class* NSProcessInfoClass();
const ns::Class* NSArrayClass();
const ns::Class* NSBooleanClass();
const ns::Class* NSDataClass();
const ns::Class* NSDateClass();
const ns::Class* NSDictionaryClass();
const ns::Class* NSStringClass();
const ns::Class* NSBundleClass();
const ns::Class* NSLocaleClass();
ns::FileManager* NSFileManagerDefaultManager();
ns::ProcessInfo* NSProcessInfoCurrent();

// Two names of one operation: the default notification centre, asked for at each read.
ns::NotificationCenter* NSNotificationCenterDefaultCenter();
inline ns::NotificationCenter* NSNotificationCenter_defaultCenter() { return NSNotificationCenterDefaultCenter(); }

// A native string with the text's characters, ending before a zero character.
ns::Ref<ns::String> NSString(const QString& text);
// The same from UTF-8 bytes; nil when the bytes are no UTF-8.
ns::Ref<ns::String> NSStringFromUTF8(QByteArrayView utf8);

// ---- property lists

enum PropertyListFormat : uint64_t { NSPropertyListXMLFormat = 100, NSPropertyListBinaryFormat = 200 };

// Serialises a property list (in practice a dictionary) in the format; nil, with the
// system's error in `error`, when it cannot. `error` is left alone on success.
std::optional<QByteArray> NSDictionaryToString(const ns::Object* plist, uint64_t format, ns::Ref<ns::Error>& error);
inline std::optional<QByteArray> NSDictionary_toString(const ns::Object* plist, uint64_t format, ns::Ref<ns::Error>& error)
{
    return NSDictionaryToString(plist, format, error);
}

// Parses property-list bytes of either format (the format argument has no effect); with
// mutableContainers every container and leaf of the result can be changed. An empty
// text gives nil and leaves `error` alone.
ns::Ref<ns::Object> NSDictionaryFromString(const QByteArray& text, bool mutableContainers, uint64_t format,
                                           ns::Ref<ns::Error>& error);
inline ns::Ref<ns::Object> NSDictionaryFromString(const QString& text, bool mutableContainers, uint64_t format,
                                                  ns::Ref<ns::Error>& error)
{
    return NSDictionaryFromString(text.toUtf8(), mutableContainers, format, error);
}
inline ns::Ref<ns::Object> NSDictionary_withString(const QByteArray& text, bool mutableContainers, uint64_t format,
                                                   ns::Ref<ns::Error>& error)
{
    return NSDictionaryFromString(text, mutableContainers, format, error);
}
inline ns::Ref<ns::Object> NSDictionary_withString(const QString& text, bool mutableContainers, uint64_t format,
                                                   ns::Ref<ns::Error>& error)
{
    return NSDictionaryFromString(text, mutableContainers, format, error);
}

// Reads the dictionary in a property-list file; the class says whether the result is a
// mutable dictionary. Nil, with the error, when the file is missing, unreadable or holds
// no dictionary.
ns::Ref<ns::Dictionary> NSDictionaryWithURL(const ns::Class* dictionaryClass, const ns::URL* fileURL,
                                            ns::Ref<ns::Error>& error);
inline ns::Ref<ns::Dictionary> NSDictionary_withURL(const ns::Class* dictionaryClass, const ns::URL* fileURL,
                                                    ns::Ref<ns::Error>& error)
{
    return NSDictionaryWithURL(dictionaryClass, fileURL, error);
}

// ---- versions

// "13.5.2" gives 13, 5, 2; missing or unreadable fields give 0, fields after the third
// are ignored.
NSOperatingSystemVersion NSMakeOperatingSystemVersionFromString(const QString& text);
// Compares the versions as six-digit numbers: each component counts by its last two
// digits.
bool NSOperatingSystemIsAtLeastVersion(const NSOperatingSystemVersion& version, int64_t major, int64_t minor, int64_t patch);
// (major mod 100) × 10000 + (minor mod 100) × 100 + (patch mod 100).
int64_t versionNumber(int64_t major, int64_t minor, int64_t patch);

// ---- files, durations, frameworks

// The icon the desktop shows for a file; nil when the file does not exist.
ns::Ref<ns::Image> NSURL_icon(const ns::URL* fileURL);

enum NSDateComponentsFormatterUnitsStyle : int64_t {
    NSDateComponentsFormatterUnitsStylePositional = 0,
    NSDateComponentsFormatterUnitsStyleAbbreviated = 1,
    NSDateComponentsFormatterUnitsStyleShort = 2,
    NSDateComponentsFormatterUnitsStyleFull = 3,
};

// "1 hour, 5 minutes", "1 hr, 5 min", "1h 5m" (full, short, abbreviated), optionally
// with "About " in front and " remaining" behind.
QString NSDateComponentsFormatter_localizedStringFromSeconds(double seconds, NSDateComponentsFormatterUnitsStyle unitsStyle,
                                                             bool includesApproximationPhrase,
                                                             bool includesTimeRemainingPhrase);

// Loads "/System/Library/Frameworks/<name>.framework"; nil with a text in errorText when
// it cannot. errorText is left alone on success.
ns::Ref<ns::Bundle> importFramework(const QString& name, QString& errorText);

}
