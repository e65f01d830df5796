// Saving the power settings: what differs between the loaded and the edited settings, as
// change-list entries and pmset lines, and Save and Restore Defaults end to end on a
// simulated Mac whose administrator prompt the test answers.
#include "settings/settingUI5.h"
#include "settings/settingUI5SaveSteps.h"
#include "settingUI5Scope.h"

#include "bridge/AppKit.h"
#include "bridge/AppKitFunctions.h"
#include "bridge/AppKitImages.h"
#include "bridge/nsAppKit.h"
#include "bridge/Foundation.h"
#include "bridge/nsValues.h"
#include "fw/Scheduler.h"
#include "fw/Shell.h"
#include "fw/UserDefaults.h"
#include "fw/ui/CheckBox.h"
#include "fw/ui/PushButton.h"
#include "fw/ui/ScriptedDialogs.h"
#include "fw/ui/SegmentedButton.h"
#include "fw/ui/TextField.h"
#include "kit/KIVFolders.h"
#include "platform/MacState.h"
#include "platform/Services.h"
#include "platform/SimulatedMac.h"
#include "platform/ToolTable.h"
#include "tracking/actions/Wakegate.h"
#include "tracking/actions/dozoveDararOdazuvazod.h"
#include "tracking/sleepTracker.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

#include "support/noteWrittenRecorder.h"

#include <gtest/gtest.h>

namespace {

void saveTestClearPreferences()
{
    // Runs settingUI5TestHome before it removes the persistent domain of the standard defaults. A
    // test that starts or ends with this call therefore sees no own options, scripts or keys that
    // an earlier test stored.
    settingUI5TestHome();
    fw::UserDefaults::standardUserDefaults().removePersistentDomain();
}

// Wraps the integer as an ns::Number, the form that the settings dictionaries hold and that the
// save steps compare.
ns::Ref<ns::Object> saveTestInteger(qint64 value)
{
    return ns::Number::withInteger(value);
}

// A dictionary of settings from key and integer pairs, in that order.
ns::Ref<ns::MutableDictionary> saveTestSettings(const std::vector<std::pair<QString, qint64>>& values)
{
    auto dictionary = ns::make<ns::MutableDictionary>();
    // A key given twice keeps its last value, because setObject replaces the earlier entry.
    for (const auto& [key, value] : values)
        dictionary->setObject(saveTestInteger(value).get(), key);
    return dictionary;
}

QString saveTestEntry(const char* status, const QString& label, const char* source)
{
    // Builds the change-list text that the save steps are expected to produce. For example,
    // ("Enabled", "Wake for network access", "Power Adaptor") gives Enabled "Wake for network
    // access" on Power Adaptor.
    return QString::fromLatin1(status) + QStringLiteral(" \"") + label + QStringLiteral("\" on ")
        + QString::fromLatin1(source);
}

// A script entry as the script fields store it.
ns::Ref<ns::Object> saveTestScript(const QString& path, bool disabled)
{
    auto entry = ns::make<ns::MutableDictionary>();
    // The keys "path" and "isDisabled" are what the script comparisons look at. A test expects
    // that flipping isDisabled alone counts as a change.
    entry->setObject(ns::String::withString(path).get(), QStringLiteral("path"));
    entry->setObject(ns::Number::withBool(disabled).get(), QStringLiteral("isDisabled"));
    return entry;
}

}

// keytoPMSetKey knows only the ten setting names listed first, in any letter case. Each of the
// other cases is expected to give an empty argument: a trailing blank, a pmset argument name such
// as "womp" used as a key, an own RUV_ option, a key pmset has no name for, and the empty string.
// Such keys produce no pmset line later.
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
        // SCOPED_TRACE adds the key to any failure message, so the failing row of the table can be
        // told apart.
        SCOPED_TRACE(c.key);
        EXPECT_EQ(settingUI5::keytoPMSetKey(QString::fromLatin1(c.key)), QLatin1String(c.argument));
    }
}

TEST(SettingsSaveSteps, EachChangedSystemSettingGivesOneLineAndOneEntry)
{
    // Captions are keyed by setting name. Display Sleep Timer has no caption, so its entry is
    // expected to use the key itself as the label.
    const QHash<QString, QString> captions{{"Wake On LAN", "Wake for network access"},
                                           {"System Sleep Timer", "Stay awake when display is off"},
                                           {"RUV_SleepWiFi", "Disable Wi-Fi during sleep"}};
    // The loaded and the edited dictionaries both start from these values, so only the edits of a
    // case can differ.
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
    // Worked cases: setting Wake On LAN back to its loaded 0 gives nothing. Wake On LAN 5 becomes
    // the line "womp 5", yet its entry reads Disabled, because only 1 is expected to read as
    // enabled. System Sleep Timer 0 reads as Enabled under the caption "Stay awake when display is
    // off". The expected line order does not follow the order in which the edits were listed.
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
        // Both dictionaries are made new for each case, so the edits of one case cannot leak into
        // the next.
        const ns::Ref<ns::MutableDictionary> original = saveTestSettings(loaded);
        const ns::Ref<ns::MutableDictionary> working = saveTestSettings(loaded);
        for (const auto& [key, value] : c.edits)
            working->setObject(saveTestInteger(value).get(), key);
        settingUI5Save::Changes changes;
        // The brace list holds, in order: the pmset switch, the source name used in the entries,
        // the loaded dictionary and the edited dictionary.
        settingUI5Save::addSystemSettingChanges({c.pmsetSwitch, c.source, original.get(), working.get()}, captions,
                                                changes);
        EXPECT_EQ(changes.scriptLines, c.lines);
        EXPECT_EQ(changes.entries, c.entries);
    }
}

// A string such as "1; reboot" in the working copy is expected to give neither a line nor an
// entry. Only number values are ever formatted into a pmset command.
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

// addOwnOptionChanges returns the new bit mask. The bits of the ticked options are set or cleared,
// while every bit in foreign is kept as it was stored.
TEST(SettingsSaveSteps, OwnOptionsChangeTheirBitsAndKeepEveryOther)
{
    // These bits belong to none of the options in the cases. Mixing them into the stored masks
    // shows that they pass through unchanged.
    const qint64 foreign = 0x1 | 0x10 | 0x100000;
    struct Case {
        const char* name;
        qint64 stored;
        std::vector<std::pair<QString, qint64>> ticks;
        qint64 expected;
        QStringList entries;
    };
    // Traced case: the stored mask is foreign|8|128, Wi-Fi is ticked and Bluetooth is unticked.
    // The result is foreign|128 with a single Enabled Bluetooth entry, because only a bit that
    // changes gives an entry. Ticking an option reads as Disabled "... during sleep".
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
        // The loaded dictionary is nullptr here. Own options are compared with the stored mask
        // passed last, and they are expected to add no pmset lines.
        EXPECT_EQ(settingUI5Save::addOwnOptionChanges({"-b", "Battery", nullptr, working.get(), c.stored}, changes),
                  c.expected);
        EXPECT_EQ(changes.entries, c.entries);
        EXPECT_TRUE(changes.scriptLines.isEmpty());
    }
}

// When the first flag is false, nothing is added, even though the second asks for Enabled. When
// the first flag is true, the command is added as it was given, together with one entry and a
// restart request.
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
        // Runs the script in a plain shell with no prompt, so only the way the lines are joined is
        // tested.
        shell.ExecuteScript(settingUI5Save::privilegedScript(c.lines));
        EXPECT_EQ(shell.ExitCode() == 0, c.succeeds);
    }
}

TEST(SettingsSaveSteps, ScriptEntriesThatDifferAreListedInTheirOrder)
{
    // The same entry object may sit under several keys. The comparison is expected to be by value,
    // since the case "the same" uses separate objects.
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
    // In "one removed, one added", the removed onBatteryWake and the added onACWake each give a
    // label, and onACSleep, present on both sides, gives none. The expected labels come in a fixed
    // order, Wake on AC before Wake on battery, not in the order the keys were inserted.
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

// storeScripts is expected to write to the defaults only what differs from the stored scripts, and
// to treat an emptied dictionary as removing the scripts.
TEST(SettingsSaveSteps, ScriptsAreStoredOnlyWhenTheyChanged)
{
    saveTestClearPreferences();

    // No scripts ever chosen: the empty working copy is dropped and nothing is stored.
    ns::Ref<ns::MutableDictionary> working = ns::make<ns::MutableDictionary>();
    settingUI5Save::Changes none;
    // working is passed as a Ref by reference. When it is empty it is expected to come back null,
    // which the next line checks.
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
    // Storing the same dictionary again finds it equal to the stored copy, so no entry is added.
    settingUI5Save::storeScripts(working, again);
    EXPECT_TRUE(again.entries.isEmpty());

    working->removeObjectForKey(QStringLiteral("onBatteryWake"));
    settingUI5Save::Changes removed;
    // Removing the only key leaves an empty dictionary. The stored list is expected to be cleared,
    // while the removed script is still listed as a change.
    settingUI5Save::storeScripts(working, removed);
    EXPECT_EQ(removed.entries, QStringList{"Wake on battery script"});
    EXPECT_FALSE(dozoveDararOdazuvazod::scriptsList());
}

namespace {

// The application with a history of its own for the editor to record into.
class saveTestApplication : public settingUI5TestApplication {
public:
    // These overrides hand the test-owned tracker to the editor, so saves record into this
    // fixture's history. Once tracker is reset they report no tracker and null.
    bool hasTracker() const override { return tracker != nullptr; }
    nocturoDatabase* trackerDatabase() const override { return tracker ? tracker->database() : nullptr; }
    sleepTracker* historyTracker() const override { return tracker.get(); }

    // Kept as a shared_ptr so the fixture can create and connect it in the constructor and reset
    // it in the destructor.
    std::shared_ptr<sleepTracker> tracker;
};

// An editor on a simulated Mac of its own (macOS 14 with a battery, on the power
// adapter): the staged pmset stand-in changes its settings, the power-nap flag tool sits
// in a folder whose name needs escaping, the history is a fresh file, and the test
// answers the prompts.
class settingUI5Saving : public ::testing::Test {
protected:
    settingUI5Saving()
    {
        // The preferences are cleared, and both environment variables are saved before they are
        // overwritten, all before the simulated Mac is opened. The destructor puts the saved
        // variables back.
        Foundation::init();
        AppKit::init();
        saveTestClearPreferences();
        savedSimRoot_ = qgetenv("NOCTURO_SIM_ROOT");
        savedLibexec_ = qgetenv("NOCTURO_LIBEXEC_DIR");
        qputenv("NOCTURO_SIM_ROOT", simRoot_.path().toUtf8());
        qputenv("NOCTURO_LIBEXEC_DIR", NOCTURO_STAGE_DIR "/libexec/nocturo");
        QDir(simRoot_.path()).mkpath("fs");
        QString error;
        EXPECT_TRUE(mac_.open(&error)) << error.toStdString();
        services_ = std::make_unique<platform::ServicesScope>(mac_.services());
        // Command names given to fw::Shell are looked up through platform::resolveCommand, so
        // /usr/bin/pmset reaches the simulated Mac for as long as the test runs.
        fw::Shell::setCommandResolver([](const QString& program) { return platform::resolveCommand(program); });

        // The tool folder's name contains a blank, so the path to the Wakegate link needs shell
        // escaping. mfolderMacOS points the kit at this folder.
        const QString toolFolder = tools_.filePath("Nocturo Tools");
        QDir().mkpath(toolFolder);
        EXPECT_TRUE(QFile::link(WAKEGATE_PATH, toolFolder + "/Wakegate"));
        KIV::mfolderMacOS = QFileInfo(toolFolder);

        // The history is a new sqlite file in the temporary folder, so each test starts with no
        // rows.
        application.tracker = sleepTracker::create();
        application.tracker->file = tools_.filePath("sleepHistory.sqlite");
        application.tracker->connect();
        historyApplication::install(&application);
        // Every note with this name is collected in announced, so tests can compare its row ids
        // and databases.
        klNotificationCenter::listen(&announced, {QStringLiteral("nocturo.note.written")});
    }
    ~settingUI5Saving() override
    {
        // A QPointer becomes null once its window has been deleted, so only an editor that still
        // exists is deleted here. This happens before the application, tracker and services it
        // uses are torn down.
        if (editor)
            delete editor.data();
        settingUI5::setOptionKeyForTesting({});
        historyApplication::install(nullptr);
        application.tracker.reset();
        KIV::resetFoldersForTesting();
        fw::Shell::setCommandResolver({});
        services_.reset();
        qputenv("NOCTURO_SIM_ROOT", savedSimRoot_);
        qputenv("NOCTURO_LIBEXEC_DIR", savedLibexec_);
        saveTestClearPreferences();
    }

    settingUI5& open()
    {
        // Each call creates a new window and tracks it in editor. Tests that open several windows
        // delete the previous one first.
        editor = fw::Window::create<settingUI5>();
        return *editor;
    }
    // Save pressed, and the announcements delivered.
    void save()
    {
        editor->button_saveSettings().click();
        // The manual clock never moves on its own, so work scheduled by the click runs only when
        // the test advances it by 5.
        clock.advance(5);
    }
    bool editorOpen() const { return editor && editor->isOpen(); }

    // A setting as `pmset -g custom` lists it for the source ("AC Power", "Battery Power").
    static QString custom(const QString& source, const QString& setting)
    {
        // Runs pmset through the resolver. A line ending in ':' starts a section, and a setting
        // line must split into exactly two words. For example, the line "  womp   1" under "AC
        // Power:" gives "1" for ("AC Power", "womp"). When nothing matches, the result is empty.
        fw::Shell shell;
        shell.Execute(QStringLiteral("/usr/bin/pmset"), {QStringLiteral("-g"), QStringLiteral("custom")});
        QString section;
        for (const QString& line : shell.Result().split(u'\n')) {
            if (line.endsWith(u':'))
                section = line.chopped(1);
            const QStringList words = line.simplified().split(u' ');
            if (section == source && words.size() == 2 && words[0] == setting)
                return words[1];
        }
        return {};
    }
    void setPreference(const char* source, const char* key, int value)
    {
        QString error;
        // Writes the value into the simulated Mac's state under pmPreferences, then the source,
        // then the key. This lets a test set what pmset reports before the editor opens.
        ASSERT_TRUE(platform::MacState::update(
            simRoot_.path(),
            [&](platform::MacState& state, QString*) {
                state.setValue({"pmPreferences", QString::fromLatin1(source), QString::fromLatin1(key)}, value);
                return true;
            },
            &error))
            << error.toStdString();
    }

    // The settings-changed rows of the history.
    QStringList settingsRows()
    {
        QStringList values;
        // Ordering by rowid gives the rows in the order they were inserted. Each row is expected
        // to have no sessionUUID and no options.
        for (fw::RowSet& row : application.tracker->database()->SelectSQL(
                 QStringLiteral("SELECT value, sessionUUID, options FROM events WHERE type = 7 ORDER BY rowid"))) {
            EXPECT_TRUE(row.Column("sessionUUID").IsNull());
            EXPECT_TRUE(row.Column("options").IsNull());
            values << row.Column("value").StringValue();
        }
        return values;
    }
    static QStringList messages(const fw::ScriptedDialogs& dialogs)
    {
        QStringList texts;
        // Collects the message of every dialog request, in the order the requests were made.
        for (const fw::DialogRequest& request : dialogs.requests())
            texts << request.message;
        return texts;
    }

    // Members are built in the order they are declared, so these members exist before the
    // constructor body runs and are destroyed after the destructor body.
    settingUI5Scope scope;
    saveTestApplication application;
    fw::ManualClock clock;
    noteWrittenRecorder announced;
    // Tests that build their own ScriptedDialogs, called answers, read the requests from that
    // object instead of this one.
    fw::ScriptedDialogs dialogs;
    QPointer<settingUI5> editor;

private:
    QTemporaryDir simRoot_;
    QTemporaryDir tools_;
    QByteArray savedSimRoot_;
    QByteArray savedLibexec_;
    // simRoot_ is declared before mac_, so the temporary folder already exists when mac_ is built
    // from its path.
    platform::SimulatedMac mac_{simRoot_.path()};
    std::unique_ptr<platform::ServicesScope> services_;
};

// The expected text of the authorization prompt that comes before a Save runs.
const QString kSaveTestPrompt =
    QStringLiteral("Modifying the power management settings requires approval by you, the customer.");

}

TEST_F(settingUI5Saving, ApprovedSaveAppliesEverythingRecordsItOnceAndCloses)
{
    // The stored adapter options start with bit 0x1, which no box sets. Save is expected to keep
    // it, giving 0x1|128.
    dozoveDararOdazuvazod::setPowerAdaptorOptions(0x1);
    settingUI5& window = open();
    ASSERT_TRUE(window.WKGT);
    ASSERT_FALSE(window.WKGT->enabled);
    // The caption is read from the box, so the expected history entry does not repeat the caption
    // text.
    const QString wakeOnLan = window.sleepValue(8)->text();

    window.sleepValue(8)->setValue(false);  // Wake On LAN off for the power adapter
    window.sleepValue(0)->setValue(true);   // Wi-Fi off during sleep on the power adapter
    window.scriptsSleepField().setFilePath(QStringLiteral("/home/u/sleep.sh"));
    // Segment 1 switches the editor to the battery. The adapter edits made before the switch are
    // still expected to be saved.
    window.sourceSelector().press(1);
    window.sleepValue(3)->setValue(true);  // the battery stays awake
    window.smartPowerNap().setValue(true);
    // The answer is queued before Save, so the authorization prompt is approved as soon as it
    // appears.
    dialogs.press(fw::DialogButton::Action);
    save();

    EXPECT_EQ(messages(dialogs), QStringList({kSaveTestPrompt, QStringLiteral("Some of these settings need the Mac to be "
                                                                              "restarted to take effect. So please "
                                                                              "restart as soon as possible")}));
    EXPECT_EQ(dialogs.requests().front().kind, fw::DialogKind::Authorization);
    EXPECT_EQ(dialogs.requests().back().title, QStringLiteral("Please restart your Mac"));
    EXPECT_EQ(custom("AC Power", "womp"), "0");
    EXPECT_EQ(custom("Battery Power", "sleep"), "0");
    EXPECT_EQ(custom("Battery Power", "womp"), "0");
    QString error;
    // loadSettings reads the flag that Wakegate wrote. Finding it enabled shows that the command,
    // with its escaped path, ran.
    const std::shared_ptr<Wakegate> flag = Wakegate::loadSettings(error);
    ASSERT_TRUE(flag) << error.toStdString();
    EXPECT_TRUE(flag->enabled) << "the tool's escaped path reached the shell as the driver wrote it";

    EXPECT_EQ(dozoveDararOdazuvazod::powerAdaptorOptions(), 0x1 | 128);
    // The battery edit was the System Sleep Timer, a pmset setting, so the battery's own options
    // stay 0.
    EXPECT_EQ(dozoveDararOdazuvazod::batteryOptions(), 0);
    const ns::Ref<ns::Object> stored = dozoveDararOdazuvazod::scriptsList();
    const auto* scripts = ns::cast<ns::Dictionary>(stored.get());
    ASSERT_TRUE(scripts);
    const auto* sleepScript = ns::cast<ns::Dictionary>(scripts->valueForKey(QStringLiteral("onACSleep")));
    ASSERT_TRUE(sleepScript);
    EXPECT_EQ(sleepScript->valueForKey(QStringLiteral("path"))->description(), QStringLiteral("/home/u/sleep.sh"));
    // The history row is expected to be one value made of the entries joined by newlines. The
    // order is: pmset changes by source, then own options, then Smart Power Nap, then scripts.
    EXPECT_EQ(settingsRows(), QStringList{QStringList({"Disabled \"" + wakeOnLan + "\" on Power Adaptor",
                                                       "Enabled \"Stay awake when display is off\" on Battery",
                                                       "Disabled \"Wi-Fi during sleep\" on Power Adaptor",
                                                       "Smart Power Nap changed to Enabled", "Sleep on AC power script"})
                                              .join(u'\n')});
    // Exactly one announcement is expected, carrying the last row id and this tracker's database.
    EXPECT_EQ(announced.rowids, std::vector<qint64>{application.tracker->database()->LastRowID()});
    EXPECT_EQ(announced.databases, std::vector<nocturoDatabase*>{application.tracker->database()});
    EXPECT_FALSE(editorOpen());
}

TEST_F(settingUI5Saving, ACancelledPromptOrARefusedLineAppliesAndRecordsNothing)
{
    struct Case {
        const char* name;
        fw::DialogButton answer;
        const char* minutes;  // the power adapter's display sleep; pmset refuses a negative one
    };
    const Case cases[] = {
        {"prompt cancelled", fw::DialogButton::Cancel, "10"},
        {"display sleep refused before Wake On LAN", fw::DialogButton::Action, "-3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fw::ScriptedDialogs answers;
        settingUI5& window = open();
        // With "-3", pmset refuses the display-sleep line. womp still reading 1 shows that the
        // Wake On LAN edit did not take effect either.
        window.displaySleepTimer().setText(QString::fromLatin1(c.minutes));
        window.sleepValue(8)->setValue(false);
        window.sleepValue(0)->setValue(true);
        answers.press(c.answer);
        save();

        // The two requests are the prompt and then the failure notice.
        ASSERT_EQ(answers.requests().size(), 2u);
        EXPECT_EQ(answers.requests()[1].message, QStringLiteral("Unable to modiy the Power Management settings"));
        EXPECT_EQ(custom("AC Power", "womp"), "1");
        EXPECT_EQ(custom("AC Power", "displaysleep"), "10");
        // The Wi-Fi bit is not stored either, so a failed or cancelled run is expected to leave
        // the own options untouched.
        EXPECT_EQ(dozoveDararOdazuvazod::powerAdaptorOptions(), 0);
        EXPECT_TRUE(settingsRows().isEmpty());
        EXPECT_TRUE(announced.rowids.empty());
        EXPECT_TRUE(editorOpen());
        // The window is deleted here so that the next case's open() starts with a fresh one.
        delete editor.data();
    }
}

TEST_F(settingUI5Saving, SaveWithoutEditsClosesAndWritesNothing)
{
    open();
    save();
    EXPECT_TRUE(dialogs.requests().empty());
    EXPECT_FALSE(editorOpen());
    EXPECT_TRUE(settingsRows().isEmpty());
    EXPECT_TRUE(announced.rowids.empty());
    const fw::UserDefaults& defaults = fw::UserDefaults::standardUserDefaults();
    for (const char* key : {"dozoveDararOdazuvazod.powerAdaptorOptions", "dozoveDararOdazuvazod.batteryOptions",
                            "dozoveDararOdazuvazod.scriptsList"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(defaults.objectForKey(QString::fromLatin1(key)).isValid());
    }
}

TEST_F(settingUI5Saving, TheOptionKeyShowsTheScriptInsteadOfRunningIt)
{
    settingUI5& window = open();
    const QString wakeOnLan = window.sleepValue(8)->text();
    window.sleepValue(8)->setValue(false);
    settingUI5::setOptionKeyForTesting([] { return true; });
    save();
    ASSERT_EQ(messages(dialogs).size(), 1) << messages(dialogs).join(" | ").toStdString();
    // The dialog text is "script", a blank line, the script lines, a blank line, and then the
    // entries.
    EXPECT_EQ(dialogs.last().message,
              "script\n\n/usr/bin/pmset -c womp 0\n\nDisabled \"" + wakeOnLan + "\" on Power Adaptor");
    EXPECT_EQ(custom("AC Power", "womp"), "1");
    EXPECT_TRUE(editorOpen());

    settingUI5::setOptionKeyForTesting([] { return false; });
    dialogs.press(fw::DialogButton::Action);
    save();
    EXPECT_EQ(custom("AC Power", "womp"), "0");
    EXPECT_EQ(settingsRows().size(), 1);
}

TEST_F(settingUI5Saving, AHistoryThatRefusesTheRowIsShownAndNothingIsAnnounced)
{
    // The trigger makes every insert into events fail. It is created once, so it holds for both
    // cases.
    application.tracker->database()->ExecuteSQL(QStringLiteral(
        "CREATE TRIGGER refuseSettings BEFORE INSERT ON events BEGIN SELECT RAISE(ABORT, 'no room'); END"));
    struct Case {
        const char* name;
        bool restoreDefaults;
        const char* context;
    };
    const Case cases[] = {
        {"Save", false, "settingUI5.button_saveSettings.Action"},
        {"Restore Defaults", true, "settingUI5.button_revertToDefaults.Action"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fw::ScriptedDialogs answers;
        settingUI5& window = open();
        window.sleepValue(0)->setValue(true);
        if (c.restoreDefaults) {
            answers.press(fw::DialogButton::Action);
            window.button_revertToDefaults().click();
            clock.advance(5);
        } else {
            save();
        }
        ASSERT_FALSE(answers.requests().empty());
        EXPECT_EQ(answers.last().message, QStringLiteral("Unable to record the settings change in the history"));
        // The explanation is expected to carry the RAISE text and the context of the action that
        // failed.
        EXPECT_TRUE(answers.last().explanation.contains(QStringLiteral("no room"))) << answers.last().explanation.toStdString();
        EXPECT_TRUE(answers.last().explanation.contains(QLatin1String(c.context)));
        // Because no row was inserted, no note is announced in either case.
        EXPECT_TRUE(announced.rowids.empty());
        if (editor)
            delete editor.data();
    }
    // The Save case stores the Wi-Fi bit even though its history insert fails. Only the later
    // Restore Defaults case brings the adapter options back to 0.
    EXPECT_EQ(dozoveDararOdazuvazod::powerAdaptorOptions(), 0) << "Restore Defaults cleared what Save stored";
}

TEST_F(settingUI5Saving, RestoreDefaultsResetsTheMacAndClearsTheOwnChoicesOnlyWhenApproved)
{
    struct Case {
        const char* name;
        fw::DialogButton answer;
        bool reset;
    };
    const Case cases[] = {{"approved", fw::DialogButton::Action, true}, {"cancelled", fw::DialogButton::Cancel, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case clears the preferences and seeds them again, so what the approved case clears
        // cannot affect the cancelled case.
        saveTestClearPreferences();
        dozoveDararOdazuvazod::setPowerAdaptorOptions(128 | 8);
        dozoveDararOdazuvazod::setBatteryOptions(1024);
        auto scripts = ns::make<ns::MutableDictionary>();
        scripts->setObject(saveTestScript("/home/u/sleep.sh", false).get(), QStringLiteral("onACSleep"));
        dozoveDararOdazuvazod::setScriptsList(scripts.get());
        // Wake On LAN is set to 0 on the adapter so the reset can be seen: it is expected to read
        // 1 afterwards.
        setPreference("AC Power", "Wake On LAN", 0);
        // The counts are taken first, so each case checks only the rows and announcements that it
        // added itself.
        const qsizetype rowsBefore = settingsRows().size();
        const size_t announcedBefore = announced.rowids.size();

        fw::ScriptedDialogs answers;
        settingUI5& window = open();
        // Box 0 starting ticked shows that the seeded adapter options reached the editor before
        // the reset.
        ASSERT_TRUE(window.sleepValue(0)->Value());
        answers.press(c.answer);
        window.button_revertToDefaults().click();
        clock.advance(5);

        ASSERT_FALSE(answers.requests().empty());
        EXPECT_EQ(answers.requests()[0].message,
                  settingUI5::kResettingThePowerManagmentSettingsRequiresAnApprovalByYouTheCustomer());
        EXPECT_TRUE(editorOpen());
        if (c.reset) {
            EXPECT_EQ(answers.requests().size(), 1u);
            EXPECT_EQ(custom("AC Power", "womp"), "1");
            EXPECT_EQ(dozoveDararOdazuvazod::powerAdaptorOptions(), 0);
            EXPECT_EQ(dozoveDararOdazuvazod::batteryOptions(), 0);
            EXPECT_FALSE(dozoveDararOdazuvazod::scriptsList());
            ASSERT_TRUE(window.currentScriptData);
            EXPECT_EQ(window.currentScriptData->count(), 0);
            for (qint64 box : {0, 1, 2, 11})
                EXPECT_FALSE(window.sleepValue(box)->Value()) << box;
            EXPECT_TRUE(window.scriptsSleepField().filePath().isEmpty());
            EXPECT_EQ(settingsRows().mid(rowsBefore), QStringList{"Settings revert to defaults"});
            EXPECT_EQ(announced.rowids.size(), announcedBefore + 1);

            // The reset reloaded the settings: a Save now finds nothing to apply.
            save();
            // The request count stays at 1, because a Save with nothing to apply shows no prompt.
            EXPECT_EQ(answers.requests().size(), 1u);
            EXPECT_FALSE(editorOpen());
        } else {
            ASSERT_EQ(answers.requests().size(), 2u);
            EXPECT_EQ(answers.requests()[1].message, settingUI5::kUnableToResetPowerManagmentSettings());
            EXPECT_EQ(custom("AC Power", "womp"), "0");
            EXPECT_EQ(dozoveDararOdazuvazod::powerAdaptorOptions(), 128 | 8);
            EXPECT_EQ(dozoveDararOdazuvazod::batteryOptions(), 1024);
            EXPECT_TRUE(dozoveDararOdazuvazod::scriptsList());
            EXPECT_TRUE(window.sleepValue(0)->Value());
            EXPECT_EQ(settingsRows().size(), rowsBefore);
            EXPECT_EQ(announced.rowids.size(), announcedBefore);
        }
        if (editor)
            delete editor.data();
    }
}

TEST_F(settingUI5Saving, SmartPowerNapTakesOnlyAUsersChangeAndHelpWithOptionTogglesTheAppearance)
{
    settingUI5& window = open();
    ASSERT_TRUE(window.WKGT);
    fw::CheckBox& box = window.smartPowerNap();
    // Setting the value while the box is disabled stands for a change the user did not make.
    box.setEnabled(false);
    box.setValue(true);
    EXPECT_FALSE(window.WKGT->enabled);
    box.setEnabled(true);
    // The box already holds true from the disabled setValue, so it is switched off and on again to
    // produce a real change.
    box.setValue(false);
    box.setValue(true);
    EXPECT_TRUE(window.WKGT->enabled);

    settingUI5::setOptionKeyForTesting([] { return true; });
    const QVariant before = window.property(AppKit::kAppearanceNameProperty);
    window.button_showHelp().click();
    const QVariant toggled = window.property(AppKit::kAppearanceNameProperty);
    EXPECT_NE(toggled, before);
    // The second click is expected to change the appearance again, away from the toggled value
    // rather than merely differ from the original.
    window.button_showHelp().click();
    EXPECT_NE(window.property(AppKit::kAppearanceNameProperty), toggled);
}

TEST_F(settingUI5Saving, IconWellsAndInfoLabelsAreDressedByTheirPlace)
{
    settingUI5& window = open();
    const ns::Ref<ns::Image> caution = AppKit::NSImage_cautionIcon();
    ASSERT_TRUE(caution);
    const struct {
        qint64 well;
        bool caution;
    } cases[] = {{0, true}, {1, false}, {2, true}, {3, true}, {4, false}, {5, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.well);
        const QImage& shown = window.iconWell(c.well)->image();
        // Compares the image the well shows with the caution icon's image.
        EXPECT_EQ(shown == caution->image(), c.caution);
        EXPECT_EQ(window.iconWell(c.well)->accessibleName() == QStringLiteral("Info"), !c.caution);
    }
    const QColor secondary = ns::Color::system(QStringLiteral("secondaryLabelColor"))->rgb();
    // Info label 1 and the Smart Power Nap description are expected to use the system secondary
    // label colour for their text.
    for (QLabel* label : std::initializer_list<QLabel*>{window.infoLabel(1), &window.smartPowerNapDescription()}) {
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_EQ(label->palette().color(QPalette::WindowText), secondary);
    }
}
