/*
 * Tests settingsText. keydatabase builds a fresh map from each recorded setting key to a display
 * name, a kind number and an explanation. Lookups are exact on the key's spelling. The
 * language-taking constants return the English text for any language.
 */
#include "tracking/recordedsettings/settingsText.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(settingsText, KeydatabaseNamesAndKindsEveryKey)
{
    struct Case {
        const char* key;
        QString name;
        qint64 kind;
    };
    // 22 keys, with kind values 0 to 4 as listed.
    const Case cases[] = {
        {"DarkWakeBackgroundTasks", "Wake for Maintenance", 0},
        {"TCPKeepAlivePref", "Keep network connections alive", 0},
        {"Wake On LAN", "Wake for Network access", 0},
        {"ProximityDarkWake", QString::fromUtf8("Wake for \xEF\xA3\xBF Watch unlocking"), 0},
        {"Wake On AC Change", "Wake on Power Source change", 0},
        {"dndDisplaySleep", "Wake for Notifications", 2},
        {"PrioritizeNetworkReachabilityOverSleep", "Stay awake for networking", 0},
        {"TTYSPreventSleep", "Stay awake if remote users are active", 0},
        {"System Sleep Timer", "System Sleep Timer (in Mins)", 1},
        {"NCBluetoothRadioStatus", "Bluetooth Radio", 0},
        {"NCWifiRadioStatus", "Wi-Fi Radio", 0},
        {"NocturoDidPauseAppleMusic", QString::fromUtf8("\xEF\xA3\xBF Music"), 0},
        {"Display Sleep Timer", "Screen Off Timer (in Mins)", 1},
        {"AppleClamshellState", "Laptop Lid closed", 0},
        {"NocturoBackgroundTasksDelayed", "Delay Background Tasks", 0},
        {"LowPowerMode", "Low Power Mode", 0},
        {"heySiriEnabled", "Hey Siri", 0},
        {"screenTimeEnabled", "Screen Time", 0},
        {"locationServicesEnabled", "Location Services", 0},
        {"IOPMRepeatingPowerEvents", "Repeating power events", 3},
        {"IOPMScheduledPowerEvents", "Scheduled power events", 3},
        {"WKGTEnabled", "Smart Power Nap", 4},
    };

    const settingsText::KeyTable table = settingsText::keydatabase();
    // The size check proves the table holds no key beyond these cases.
    EXPECT_EQ(table.size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const auto it = table.find(QString::fromLatin1(c.key));
        ASSERT_NE(it, table.end());
        EXPECT_EQ(it->second.name, c.name);
        EXPECT_EQ(it->second.kind, c.kind);
        // Every entry carries a non-empty explanation.
        EXPECT_FALSE(it->second.explanation.isEmpty());
    }
}

TEST(settingsText, ExplanationsKeepTheirPlainQuotesAndApostrophe)
{
    const settingsText::KeyTable table = settingsText::keydatabase();
    // The explanations use straight ASCII double quotes and apostrophes, not typographic ones.
    EXPECT_EQ(table.at("TCPKeepAlivePref").explanation,
              "Allows \"Find My Mac\" to work while no-one is using the Mac.");
    EXPECT_EQ(table.at("heySiriEnabled").explanation, "If the laptop was listening for \"Hey Siri\" or not.");
    EXPECT_EQ(table.at("screenTimeEnabled").explanation, "Apple's system for monitor the computer usage.");
    EXPECT_EQ(table.at("WKGTEnabled").explanation,
              "Wakes the Mac once an hour for unspecified reasons. Seperate to Wake for Maintenance.");
}

TEST(settingsText, TextsAreExactUtf8)
{
    // Checks byte counts after UTF-8 encoding. The Music name is one 3-byte character followed by
    // the six bytes of " Music", 9 in all.
    EXPECT_EQ(settingsText::ProximityDarkWake().toUtf8().size(), 28);
    const QString music = settingsText::keydatabase().at("NocturoDidPauseAppleMusic").name;
    EXPECT_EQ(music.toUtf8().size(), 9);
    EXPECT_EQ(music.at(0), QChar(0xF8FF));
}

TEST(settingsText, UnknownOrRespelledKeysAreNotFound)
{
    const settingsText::KeyTable table = settingsText::keydatabase();
    // Lookups are exact: callers pass the snapshot's own spelling, blanks and capitals.
    for (const char* key :
         {"WakeOnLAN", "wake on lan", "DisplaySleepTimer", "System Sleep Timer ", "", "NCDozoveDararOdazuvazodStatus"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(table.count(QString::fromLatin1(key)), 0u);
        EXPECT_THROW(table.at(QString::fromLatin1(key)), std::out_of_range);
    }
}

TEST(settingsText, EditorOnlyCaptionIsNotAName)
{
    // The editor caption exists only as a constant and matches no entry's name.
    EXPECT_EQ(settingsText::backgroundTaskDelayCaption(), "Delay Background Tasks by decades");
    for (const auto& [key, entry] : settingsText::keydatabase())
        EXPECT_NE(entry.name, settingsText::backgroundTaskDelayCaption()) << key.toStdString();
}

TEST(settingsText, EachCallBuildsItsOwnTable)
{
    settingsText::KeyTable first = settingsText::keydatabase();
    // Edits to one returned table do not reach the next call, which rebuilds the map.
    first.at("WKGTEnabled").name = "changed";
    first.erase("LowPowerMode");
    const settingsText::KeyTable second = settingsText::keydatabase();
    EXPECT_EQ(second.at("WKGTEnabled").name, "Smart Power Nap");
    EXPECT_EQ(second.count("LowPowerMode"), 1u);
}

TEST(settingsText, ConstantsFallBackToEnglishForAnyLanguage)
{
    // The French and German arguments give the same text as the default call.
    EXPECT_EQ(settingsText::WakeOnLAN("fr"), settingsText::WakeOnLAN());
    EXPECT_EQ(settingsText::kSystemSleepTimerInMins("de"), "System Sleep Timer (in Mins)");
}

}
