// Saving the power settings: what differs between the loaded and the edited settings, as
// change-list entries and pmset lines, and Save and Restore Defaults end to end on a
// simulated Mac whose administrator prompt the test answers.
#include "settings/settingUI5.h"
#include "settings/settingUI5SaveSteps.h"

#include "bridge/nsValues.h"
#include "fw/Shell.h"
#include "support/TempHome.h"
#include "tracking/actions/dozoveDararOdazuvazod.h"

#include <gtest/gtest.h>

namespace {

// The standard user defaults are made once per process, in the home of their first use.
testsupport::TempHome& saveTestHome()
{
    static testsupport::TempHome home;
    return home;
}

void saveTestClearPreferences()
{
    saveTestHome();
    dozoveDararOdazuvazod::setPowerAdaptorOptions(0);
    dozoveDararOdazuvazod::setBatteryOptions(0);
    dozoveDararOdazuvazod::setScriptsList(nullptr);
}

ns::Ref<ns::Object> saveTestInteger(qint64 value)
{
    return ns::Number::withInteger(value);
}

// A dictionary of settings from key and integer pairs, in that order.
ns::Ref<ns::MutableDictionary> saveTestSettings(const std::vector<std::pair<QString, qint64>>& values)
{
    auto dictionary = ns::make<ns::MutableDictionary>();
    for (const auto& [key, value] : values)
        dictionary->setObject(saveTestInteger(value).get(), key);
    return dictionary;
}

QString saveTestEntry(const char* status, const QString& label, const char* source)
{
    return QString::fromLatin1(status) + QStringLiteral(" \"") + label + QStringLiteral("\" on ")
        + QString::fromLatin1(source);
}

// A script entry as the script fields store it.
ns::Ref<ns::Object> saveTestScript(const QString& path, bool disabled)
{
    auto entry = ns::make<ns::MutableDictionary>();
    entry->setObject(ns::String::withString(path).get(), QStringLiteral("path"));
    entry->setObject(ns::Number::withBool(disabled).get(), QStringLiteral("isDisabled"));
    return entry;
}

}

TEST(SettingsSaveSteps, PMSetArgumentsIgnoreLetterCaseAndKnowNoOtherKey)
{
    const struct {
        const char* key;
        const char* argument;
    } cases[] = {
        {"DarkWakeBackgroundTasks", "powernap"},
        {"tcpkeepalivepref", "tcpkeepalive"},
        {"WAKE ON LAN", "womp"},
        {"wAkE oN lAn", "womp"},
        {"ProximityDarkWake", "proximitywake"},
        {"Wake On AC Change", "acwake"},
        {"PrioritizeNetworkReachabilityOverSleep", "networkoversleep"},
        {"TTYSPreventSleep", "ttyskeepawake"},
        {"System Sleep Timer", "sleep"},
        {"Display Sleep Timer", "displaysleep"},
        {"RUV_SleepWiFi", ""},
        {"Standby Enabled", ""},
        {"womp", ""},
        {"Wake On LAN ", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(settingUI5::keytoPMSetKey(QString::fromLatin1(c.key)), QLatin1String(c.argument));
    }
}

TEST(SettingsSaveSteps, EachChangedSystemSettingGivesOneLineAndOneEntry)
{
    const QHash<QString, QString> captions{{"Wake On LAN", "Wake for network access"},
                                           {"System Sleep Timer", "Stay awake when display is off"},
                                           {"RUV_SleepWiFi", "Disable Wi-Fi during sleep"}};
    const std::vector<std::pair<QString, qint64>> loaded{
        {"Wake On LAN", 0}, {"System Sleep Timer", 1}, {"Display Sleep Timer", 10}, {"Standby Enabled", 1}};
    struct Case {
        const char* name;
        const char* pmsetSwitch;
        const char* source;
        std::vector<std::pair<QString, qint64>> edits;
        QStringList lines;
        QStringList entries;
    };
    const Case cases[] = {
        {"nothing edited", "-c", "Power Adaptor", {}, {}, {}},
        {"an edit undone", "-c", "Power Adaptor", {{"Wake On LAN", 0}}, {}, {}},
        {"Wake On LAN on", "-c", "Power Adaptor", {{"Wake On LAN", 1}},
         {"/usr/bin/pmset -c womp 1"}, {saveTestEntry("Enabled", "Wake for network access", "Power Adaptor")}},
        {"staying awake is System Sleep Timer 0", "-b", "Battery", {{"System Sleep Timer", 0}},
         {"/usr/bin/pmset -b sleep 0"}, {saveTestEntry("Enabled", "Stay awake when display is off", "Battery")}},
        {"display sleep has no box and only 1 reads as enabled", "-c", "Power Adaptor",
         {{"Display Sleep Timer", 0}, {"Wake On LAN", 5}},
         {"/usr/bin/pmset -c womp 5", "/usr/bin/pmset -c displaysleep 0"},
         {saveTestEntry("Disabled", "Wake for network access", "Power Adaptor"),
          saveTestEntry("Disabled", "Display Sleep Timer", "Power Adaptor")}},
        {"a key pmset has no name for", "-c", "Power Adaptor", {{"Standby Enabled", 0}}, {}, {}},
        {"own options are never script lines", "-c", "Power Adaptor", {{"RUV_SleepWiFi", 1}}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ns::Ref<ns::MutableDictionary> original = saveTestSettings(loaded);
        const ns::Ref<ns::MutableDictionary> working = saveTestSettings(loaded);
        for (const auto& [key, value] : c.edits)
            working->setObject(saveTestInteger(value).get(), key);
        settingUI5Save::Changes changes;
        settingUI5Save::addSystemSettingChanges({c.pmsetSwitch, c.source, original.get(), working.get()}, captions,
                                                changes);
        EXPECT_EQ(changes.scriptLines, c.lines);
        EXPECT_EQ(changes.entries, c.entries);
    }
}

TEST(SettingsSaveSteps, AWorkingValueThatIsNoNumberNeverReachesTheScript)
{
    const ns::Ref<ns::MutableDictionary> original = saveTestSettings({{"Wake On LAN", 0}});
    const ns::Ref<ns::MutableDictionary> working = saveTestSettings({});
    working->setObject(ns::String::withString("1; reboot").get(), QStringLiteral("Wake On LAN"));
    settingUI5Save::Changes changes;
    settingUI5Save::addSystemSettingChanges({"-c", "Power Adaptor", original.get(), working.get()}, {}, changes);
    EXPECT_TRUE(changes.scriptLines.isEmpty());
    EXPECT_TRUE(changes.entries.isEmpty());
}

TEST(SettingsSaveSteps, OwnOptionsChangeTheirBitsAndKeepEveryOther)
{
    const qint64 foreign = 0x1 | 0x10 | 0x100000;
    struct Case {
        const char* name;
        qint64 stored;
        std::vector<std::pair<QString, qint64>> ticks;
        qint64 expected;
        QStringList entries;
    };
    const Case cases[] = {
        {"nothing ticked, nothing stored", 0, {}, 0, {}},
        {"Wi-Fi ticked", foreign, {{"RUV_SleepWiFi", 1}}, foreign | 128,
         {saveTestEntry("Disabled", "Wi-Fi during sleep", "Battery")}},
        {"Bluetooth unticked", foreign | 8 | 128, {{"RUV_SleepWiFi", 1}, {"RUV_SleepBlueTooth", 0}}, foreign | 128,
         {saveTestEntry("Enabled", "Bluetooth during sleep", "Battery")}},
        {"Music and the task delay ticked",
         0,
         {{"RUV_SleepAppleMusic", 1}, {"RUV_BackgroundTaskDelay", 1}},
         1024 | 0x40000,
         {saveTestEntry("Disabled", QString(QChar(0xF8FF)) + " Music during sleep", "Battery"),
          saveTestEntry("Disabled", "Short task delay after sleep", "Battery")}},
        {"everything as stored", foreign | 8 | 1024, {{"RUV_SleepBlueTooth", 1}, {"RUV_SleepAppleMusic", 1}},
         foreign | 8 | 1024, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ns::Ref<ns::MutableDictionary> working = saveTestSettings(c.ticks);
        settingUI5Save::Changes changes;
        EXPECT_EQ(settingUI5Save::addOwnOptionChanges({"-b", "Battery", nullptr, working.get(), c.stored}, changes),
                  c.expected);
        EXPECT_EQ(changes.entries, c.entries);
        EXPECT_TRUE(changes.scriptLines.isEmpty());
    }
}

TEST(SettingsSaveSteps, SmartPowerNapAddsItsCommandAsTheDriverWroteIt)
{
    // The driver has escaped the blank for the shell already; a second escape would
    // break the path.
    const QString command = QStringLiteral("/opt/My\\ Tools/Wakegate set Enabled true bool");
    settingUI5Save::Changes unchanged;
    settingUI5Save::addSmartPowerNapChange(false, true, command, unchanged);
    EXPECT_TRUE(unchanged.entries.isEmpty());
    EXPECT_FALSE(unchanged.needsRestart);

    const struct {
        bool enabled;
        const char* entry;
    } cases[] = {{true, "Smart Power Nap changed to Enabled"}, {false, "Smart Power Nap changed to Disabled"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        settingUI5Save::Changes changes;
        settingUI5Save::addSmartPowerNapChange(true, c.enabled, command, changes);
        EXPECT_EQ(changes.entries, QStringList{c.entry});
        EXPECT_EQ(changes.scriptLines, QStringList{command});
        EXPECT_TRUE(changes.needsRestart);
    }
}

TEST(SettingsSaveSteps, TheScriptFailsWhenAnyLineFails)
{
    const struct {
        QStringList lines;
        bool succeeds;
    } cases[] = {
        {{"true"}, true},
        {{"true", "true"}, true},
        {{"false", "true"}, false},
        {{"true", "false", "true"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.join(" | ").toStdString());
        fw::Shell shell;
        shell.ExecuteScript(settingUI5Save::privilegedScript(c.lines));
        EXPECT_EQ(shell.ExitCode() == 0, c.succeeds);
    }
}

TEST(SettingsSaveSteps, ScriptEntriesThatDifferAreListedInTheirOrder)
{
    const auto scripts = [](const std::vector<std::pair<QString, ns::Ref<ns::Object>>>& entries) {
        auto dictionary = ns::make<ns::MutableDictionary>();
        for (const auto& [key, entry] : entries)
            dictionary->setObject(entry.get(), key);
        return dictionary;
    };
    const ns::Ref<ns::Object> sleepScript = saveTestScript("/home/u/sleep.sh", false);
    struct Case {
        const char* name;
        ns::Ref<ns::MutableDictionary> stored;
        ns::Ref<ns::MutableDictionary> working;
        QStringList labels;
    };
    const Case cases[] = {
        {"the first script ever", nullptr, scripts({{"onACSleep", sleepScript}}), {"Sleep on AC power script"}},
        {"the same", scripts({{"onACSleep", sleepScript}}), scripts({{"onACSleep", saveTestScript("/home/u/sleep.sh", false)}}),
         {}},
        {"switched off", scripts({{"onACSleep", sleepScript}}), scripts({{"onACSleep", saveTestScript("/home/u/sleep.sh", true)}}),
         {"Sleep on AC power script"}},
        {"one removed, one added",
         scripts({{"onBatteryWake", sleepScript}, {"onACSleep", sleepScript}}),
         scripts({{"onACSleep", sleepScript}, {"onACWake", sleepScript}}),
         {"Wake on AC power script", "Wake on battery script"}},
        {"all removed", scripts({{"onBatterySleep", sleepScript}}), nullptr, {"Sleep on battery script"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settingUI5Save::Changes changes;
        settingUI5Save::addScriptChanges(c.stored.get(), c.working.get(), changes);
        EXPECT_EQ(changes.entries, c.labels);
    }
}

TEST(SettingsSaveSteps, ScriptsAreStoredOnlyWhenTheyChanged)
{
    saveTestClearPreferences();

    // No scripts ever chosen: the empty working copy is dropped and nothing is stored.
    ns::Ref<ns::MutableDictionary> working = ns::make<ns::MutableDictionary>();
    settingUI5Save::Changes none;
    settingUI5Save::storeScripts(working, none);
    EXPECT_FALSE(working);
    EXPECT_FALSE(dozoveDararOdazuvazod::scriptsList());
    EXPECT_TRUE(none.entries.isEmpty());

    working = ns::make<ns::MutableDictionary>();
    working->setObject(saveTestScript("/home/u/wake.sh", false).get(), QStringLiteral("onBatteryWake"));
    settingUI5Save::Changes first;
    settingUI5Save::storeScripts(working, first);
    EXPECT_EQ(first.entries, QStringList{"Wake on battery script"});
    ASSERT_TRUE(dozoveDararOdazuvazod::scriptsList());
    EXPECT_TRUE(dozoveDararOdazuvazod::scriptsList()->isEqual(working.get()));

    settingUI5Save::Changes again;
    settingUI5Save::storeScripts(working, again);
    EXPECT_TRUE(again.entries.isEmpty());

    working->removeObjectForKey(QStringLiteral("onBatteryWake"));
    settingUI5Save::Changes removed;
    settingUI5Save::storeScripts(working, removed);
    EXPECT_EQ(removed.entries, QStringList{"Wake on battery script"});
    EXPECT_FALSE(dozoveDararOdazuvazod::scriptsList());
}
