#pragma once
// The settings snapshot of a sleep: the settings and system states that decide how the
// Mac sleeps and what may wake it, as one native dictionary of property-list values.
// The start of a sleep takes the part read here; the session adds its own keys at the
// start, at wake and in the analysis, which stores the whole as XML property-list text
// in `sleepSessions.settings`.
#include "bridge/nsCollections.h"

#include <QString>
#include <QVariant>

class settingsSnapshot {
public:
    // Top-level keys, in the order they are added.
    static constexpr char kPMSettings[] = "pmsettings";
    static constexpr char kDndPrefs[] = "dnd_prefs";
    static constexpr char kDarkWakeServices[] = "DarkWakeServices";
    static constexpr char kAppleClamshellState[] = "AppleClamshellState";
    static constexpr char kRepeatingPowerEvents[] = "IOPMRepeatingPowerEvents";
    static constexpr char kScheduledPowerEvents[] = "IOPMScheduledPowerEvents";
    static constexpr char kLocationServicesEnabled[] = "locationServicesEnabled";
    static constexpr char kHeySiriEnabled[] = "heySiriEnabled";
    static constexpr char kWKGTEnabled[] = "WKGTEnabled";
    static constexpr char kOptimizedBatteryCharging[] = "Optimized Battery Charging Engaged";
    static constexpr char kTrackingInitBy[] = "trackingInitBy";
    static constexpr char kNocturo[] = "nocturo";
    static constexpr char kSleepActionsStatus[] = "NCDozoveDararOdazuvazodStatus";
    static constexpr char kUserTriggeredFullWake[] = "IOPMUserTriggeredFullWake";
    static constexpr char kDiagnosticInfo[] = "diagnosticInfo";

    // The start-of-sleep keys ("pmsettings" to "WKGTEnabled"), each present only when its
    // source yields a value. On macOS 14 and later this runs the power-nap flag tool and
    // waits for it. Framework exceptions propagate.
    static ns::Ref<ns::MutableDictionary> currentSettingsAsNSDictionary();

    // "heySiriEnabled" from the values of the "com.apple.Siri" suite: 0 voice trigger
    // off, 1 on, 2 on but not on the lock screen.
    static qint64 heySiriEnabled(const QVariantMap& siri);

    // Sets a key to a program value (bool, number, text, list, map), as a property-list
    // object; a value no property list holds removes nothing and is ignored.
    static void setValue(ns::MutableDictionary& snapshot, const QString& key, const QVariant& value);
};
