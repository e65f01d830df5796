/*
 * Supplies localised display names for the recorded power settings and builds the table that maps
 * each snapshot key to its name, display kind and explanation. Each name function passes its own
 * text ID, an English text and the language to KIV::localizedText. keydatabase calls these
 * functions with the default language, so each newly built table follows the current language.
 * Some rows carry fixed English names instead of a localised one, and explanations are never
 * localised.
 */
#include "tracking/recordedsettings/settingsText.h"

#include "kit/KIVLocalizedText.h"

namespace settingsText {

// U+F8FF is drawn by the system fonts as the maker's logo.
#define LOGO "\xEF\xA3\xBF"

QString DarkWakeBackgroundTasks(const QString& language)
{
    return KIV::localizedText("settingsText.DarkWakeBackgroundTasks", "Wake for Maintenance", language);
}

QString TCPKeepAlivePref(const QString& language)
{
    return KIV::localizedText("settingsText.TCPKeepAlivePref", "Keep network connections alive", language);
}

QString WakeOnLAN(const QString& language)
{
    return KIV::localizedText("settingsText.WakeOnLAN", "Wake for Network access", language);
}

QString ProximityDarkWake(const QString& language)
{
    // The macro is joined to its neighbours by literal concatenation, so the English text reaches
    // localizedText as one string.
    return KIV::localizedText("settingsText.ProximityDarkWake", "Wake for " LOGO " Watch unlocking", language);
}

QString WakeOnACChange(const QString& language)
{
    return KIV::localizedText("settingsText.WakeOnACChange", "Wake on Power Source change", language);
}

QString dndDisplaySleep(const QString& language)
{
    return KIV::localizedText("settingsText.dndDisplaySleep", "Wake for Notifications", language);
}

QString PrioritizeNetworkReachabilityOverSleep(const QString& language)
{
    return KIV::localizedText("settingsText.PrioritizeNetworkReachabilityOverSleep", "Stay awake for networking",
                              language);
}

QString TTYSPreventSleep(const QString& language)
{
    return KIV::localizedText("settingsText.TTYSPreventSleep", "Stay awake if remote users are active", language);
}

QString kSystemSleepTimerInMins(const QString& language)
{
    return KIV::localizedText("settingsText.kSystemSleepTimerInMins", "System Sleep Timer (in Mins)", language);
}

// keydatabase does not use this; the table's row for the delay feature has its own fixed name.
QString backgroundTaskDelayCaption(const QString& language)
{
    return KIV::localizedText("settingsText.backgroundTaskDelayCaption", "Delay Background Tasks by decades",
                              language);
}

KeyTable keydatabase()
{
    // Keys and explanations stay C literals until the table is built; keys are converted as
    // Latin-1 and explanations as UTF-8.
    struct Row {
        const char* key;
        QString name;
        // Uses the codes listed with Entry: 1 marks the two timers, 2 only the notifications row,
        // 3 the two power-event lists, 4 only the last row.
        qint64 kind;
        const char* explanation;
    };
    // Some keys differ from the function that names them, for example "Wake On LAN" is named by
    // WakeOnLAN and "System Sleep Timer" by kSystemSleepTimerInMins. The key must match the
    // snapshot's name, not the function's.
    const Row rows[] = {
        {"DarkWakeBackgroundTasks", DarkWakeBackgroundTasks(), 0,
         "Wakes periodically to perform Maintenance while asleep"},
        {"TCPKeepAlivePref", TCPKeepAlivePref(), 0, "Allows \"Find My Mac\" to work while no-one is using the Mac."},
        {"Wake On LAN", WakeOnLAN(), 0, "Wakes when certain Local Network traffic is detected."},
        {"ProximityDarkWake", ProximityDarkWake(), 0,
         "On supported systems, this option controls system wake from sleep based on proximity of devices using "
         "same iCloud id"},
        {"Wake On AC Change", WakeOnACChange(), 0, "Wakes machine is AC is connected or disconnected."},
        {"dndDisplaySleep", dndDisplaySleep(), 2, "Can Wake on Notifications and displays them on screen."},
        {"PrioritizeNetworkReachabilityOverSleep", PrioritizeNetworkReachabilityOverSleep(), 0,
         "Prevents sleep to keep network optimal"},
        {"TTYSPreventSleep", TTYSPreventSleep(), 0, "Prevents sleep if a remote user is logged in"},
        {"System Sleep Timer", kSystemSleepTimerInMins(), 1,
         "The time it takes to fall asleep once the screen is off"},
        {"NCBluetoothRadioStatus", QStringLiteral("Bluetooth Radio"), 0,
         "If Bluetooth was enabled on this Mac during the sleep or not."},
        {"NCWifiRadioStatus", QStringLiteral("Wi-Fi Radio"), 0,
         "If the Wi-Fi was enabled or not, on this Mac during the sleep."},
        {"NocturoDidPauseAppleMusic", QString::fromUtf8(LOGO " Music"), 0,
         "Apple Music status, if Nocturo is pausing the music when the screen goes off."},
        {"Display Sleep Timer", QStringLiteral("Screen Off Timer (in Mins)"), 1,
         "The time it takes to switch the screen off after inactivity."},
        {"AppleClamshellState", QStringLiteral("Laptop Lid closed"), 0,
         "If the latop lid was closed or open at the time."},
        {"NocturoBackgroundTasksDelayed", QStringLiteral("Delay Background Tasks"), 0,
         "Background Task delay feature"},
        {"LowPowerMode", QStringLiteral("Low Power Mode"), 0, "If Low Power Mode was enabled or not."},
        {"heySiriEnabled", QStringLiteral("Hey Siri"), 0, "If the laptop was listening for \"Hey Siri\" or not."},
        {"screenTimeEnabled", QStringLiteral("Screen Time"), 0, "Apple's system for monitor the computer usage."},
        {"locationServicesEnabled", QStringLiteral("Location Services"), 0,
         "Location services allows apps to monitor where the computer is."},
        {"IOPMRepeatingPowerEvents", QStringLiteral("Repeating power events"), 3,
         "Events in the power management that occur in a repeating pattern."},
        {"IOPMScheduledPowerEvents", QStringLiteral("Scheduled power events"), 3,
         "Events in the power management that are scheduled to occur at a certain date and time."},
        {"WKGTEnabled", QStringLiteral("Smart Power Nap"), 4,
         "Wakes the Mac once an hour for unspecified reasons. Seperate to Wake for Maintenance."},
    };

    KeyTable table;
    // emplace never overwrites, so if a key were listed twice the first row would stay.
    for (const Row& row : rows)
        table.emplace(QString::fromLatin1(row.key), Entry{row.name, row.kind, QString::fromUtf8(row.explanation)});
    return table;
}

#undef LOGO

}
