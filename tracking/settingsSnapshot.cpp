/*
 * Reads the start-of-sleep part of the settings snapshot into one mutable native dictionary:
 * power-management settings, the Do Not Disturb preferences, two root-domain registry properties,
 * power events, location services, the Siri voice trigger and, from macOS 14, the power-nap flag.
 * Most keys are set only when their source yields a value, but "heySiriEnabled" is always set and
 * "WKGTEnabled" always is from macOS 14. Program values pass through setValue, which drops those
 * without a property-list form.
 */
#include "tracking/settingsSnapshot.h"

#include "bridge/Foundation.h"
#include "bridge/nsVariant.h"
#include "kit/KIVSystem.h"
#include "platform/Services.h"
#include "platform/SystemInfo.h"
#include "platform/SystemPreferences.h"
#include "tracking/actions/Wakegate.h"

namespace {

// What NSUserDefaults' boolForKey: makes of a stored value: a number is true when not 0,
// a text when it starts (after blanks, a sign and zeros) with Y, y, T, t or 1-9.
bool defaultsBool(const QVariant& value)
{
    // An absent key reads as false.
    if (!value.isValid())
        return false;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
        QString text = value.toString().trimmed();
        if (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')))
            text.remove(0, 1);
        // Example: " -007" loses its blanks, its sign and then its zeros, leaving "7", which is
        // true; "000" ends empty and is false.
        while (text.startsWith(QLatin1Char('0')))
            text.remove(0, 1);
        if (text.isEmpty())
            return false;
        const QChar first = text.at(0);
        return first == QLatin1Char('Y') || first == QLatin1Char('y') || first == QLatin1Char('T') ||
               first == QLatin1Char('t') || (first >= QLatin1Char('1') && first <= QLatin1Char('9'));
    }
    // Any other type is true only when it converts to a non-zero number; a list or map fails the
    // conversion and is false.
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    return isNumber && number != 0;
}

// The Do Not Disturb preferences: "dnd_prefs" of the notification centre's suite, a
// property list kept as data (or text); nil when absent, empty or unreadable.
ns::Ref<ns::Object> dndPreferences()
{
    const std::optional<QVariantMap> suite =
        platform::systemPreferences().suite(QStringLiteral("com.apple.ncprefs"));
    if (!suite)
        return nullptr;
    const QVariant stored = suite->value(QStringLiteral("dnd_prefs"));
    // Data is taken as it is; any other value is turned into UTF-8 text, so an absent key gives
    // empty bytes and nil.
    const QByteArray bytes =
        stored.typeId() == QMetaType::QByteArray ? stored.toByteArray() : stored.toString().toUtf8();
    if (bytes.isEmpty())
        return nullptr;
    ns::Ref<ns::Error> error;
    ns::Ref<ns::Object> parsed = Foundation::NSDictionary_withString(bytes, true, 200, error);
    // A property list whose root is not a dictionary, such as an array, is rejected like one that
    // failed to parse.
    if (!parsed || !dynamic_cast<ns::Dictionary*>(parsed.get()))
        return nullptr;
    return parsed;
}

}

void settingsSnapshot::setValue(ns::MutableDictionary& snapshot, const QString& key, const QVariant& value)
{
    if (ns::Ref<ns::Object> object = ns::objectFromVariant(value))
        snapshot.setObject(object.get(), key);
}

qint64 settingsSnapshot::heySiriEnabled(const QVariantMap& siri)
{
    if (!defaultsBool(siri.value(QStringLiteral("VoiceTriggerUserEnabled"))))
        return 0;
    const QVariant lockScreen = siri.value(QStringLiteral("LockscreenEnabled"));
    // With the voice trigger on, an absent "LockscreenEnabled" gives 1; only a present value that
    // reads false gives 2.
    return lockScreen.isValid() && !defaultsBool(lockScreen) ? 2 : 1;
}

ns::Ref<ns::MutableDictionary> settingsSnapshot::currentSettingsAsNSDictionary()
{
    ns::Ref<ns::MutableDictionary> snapshot = ns::MutableDictionary::withCapacity(1);

    if (const std::optional<QVariantMap> settings = platform::powerPreferences().copyCurrentSettings())
        setValue(*snapshot, kPMSettings, *settings);

    if (ns::Ref<ns::Object> dnd = dndPreferences())
        snapshot->setObject(dnd.get(), QString::fromLatin1(kDndPrefs));

    if (const std::optional<QVariantMap> rootDomain =
            platform::registry().copyProperties(QStringLiteral("IOPMrootDomain"))) {
        // Only these two root-domain properties are copied, each only when the registry has it.
        for (const char* key : {kDarkWakeServices, kAppleClamshellState}) {
            const auto found = rootDomain->find(QString::fromLatin1(key));
            if (found != rootDomain->end())
                setValue(*snapshot, QString::fromLatin1(key), *found);
        }
    }

    const QVariantMap repeating = platform::powerPreferences().copyRepeatingPowerEvents();
    // Empty event collections leave their keys out.
    if (!repeating.isEmpty())
        setValue(*snapshot, kRepeatingPowerEvents, repeating);
    const QVariantList scheduled = platform::powerPreferences().copyScheduledPowerEvents();
    if (!scheduled.isEmpty())
        setValue(*snapshot, kScheduledPowerEvents, scheduled);

    // Only an enabled state is stored; when it is disabled the key is absent, not false.
    if (platform::systemPreferences().locationServicesEnabled())
        setValue(*snapshot, kLocationServicesEnabled, true);

    // Stays 0 when the Siri suite cannot be read, so the key is always present and a failed read
    // looks like a disabled voice trigger, apart from the log line.
    qint64 heySiri = 0;
    if (const std::optional<QVariantMap> siri = platform::systemPreferences().suite(QStringLiteral("com.apple.Siri")))
        heySiri = heySiriEnabled(*siri);
    else
        KIV::log(QStringLiteral("sessionTracker.currentSettingsAsNSDictionary failed to get Siri settings."));
    snapshot->setObject(ns::Number::withInteger(heySiri).get(), QString::fromLatin1(kHeySiriEnabled));

    // The power-nap flag exists from macOS 14; the tool is not started below that.
    if (Foundation::NSMakeOperatingSystemVersionFromString(platform::systemInfo().productVersion).majorVersion >= 14) {
        QString error;
        const std::shared_ptr<Wakegate> driver = Wakegate::loadSettings(error);
        // Stored as text, not as a boolean: "true", "false", or "Error: " followed by the loader's
        // message when no settings were loaded.
        const QString flag = driver ? (driver->enabled ? QStringLiteral("true") : QStringLiteral("false"))
                                    : QStringLiteral("Error: ") + error;
        snapshot->setObject(Foundation::NSString(flag).get(), QString::fromLatin1(kWKGTEnabled));
    }

    return snapshot;
}
