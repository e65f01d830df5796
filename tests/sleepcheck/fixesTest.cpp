// The Fix buttons end to end: the simulated Mac's pmset behind the authorisation prompt,
// the note in a real history and its announcement.
#include "sleepCheckTestSupport.h"

#include "fw/Shell.h"
#include "fw/ui/PushButton.h"
#include "fw/ui/ScriptedDialogs.h"
#include "history/window/historyApplication.h"
#include "platform/MacState.h"
#include "platform/SimulatedMac.h"
#include "platform/ToolTable.h"
#include "support/noteWrittenRecorder.h"
#include "tracking/nocturoDatabase.h"
#include "tracking/sleepTracker.h"

namespace {

using sleepchecktest::SleepCheckTest;

// The history application hands out the fixture's tracker, so notes are written to a real database
// in the test home.
class trackerApplication : public historyApplication {
public:
    sleepTracker* historyTracker() const override { return tracker.get(); }
    std::shared_ptr<sleepTracker> tracker;
};

// The base class is built before these members, so home.path() already exists when simulatedMac is
// initialised from it.
class Fixes : public SleepCheckTest {
protected:
    void SetUp() override
    {
        SleepCheckTest::SetUp();
        // NOCTURO_STAGE_DIR is a string literal macro that is joined to the suffix at compile
        // time.
        qputenv("NOCTURO_LIBEXEC_DIR", NOCTURO_STAGE_DIR "/libexec/nocturo");
        fw::Shell::setCommandResolver(platform::resolveCommand);
        QString error;
        // The simulated Mac must open before its services are scoped in; on failure its error is
        // printed and setup stops.
        ASSERT_TRUE(simulatedMac.open(&error)) << error.toStdString();
        // The ServicesScope stays active until TearDown resets it, after the window and the
        // application are gone.
        services = std::make_unique<platform::ServicesScope>(simulatedMac.services());

        application.tracker = sleepTracker::create();
        application.tracker->file = home.path() + QStringLiteral("/sleepHistory.sqlite");
        application.tracker->connect();
        ASSERT_TRUE(application.tracker->isConnected);
        historyApplication::install(&application);
        // Every note-written message is recorded by `announced`, so the tests can check its row id
        // and database.
        klNotificationCenter::listen(&announced, {sleepCheckWindow13::kNoteWrittenMessage});
    }
    void TearDown() override
    {
        SleepCheckTest::TearDown();
        historyApplication::install(nullptr);
        services.reset();
        fw::Shell::setCommandResolver({});
        qunsetenv("NOCTURO_LIBEXEC_DIR");
    }

    // Sets a charger setting as another program would.
    void setCharger(const char* key, int value)
    {
        QString error;
        // The value is written straight into the simulated Mac's stored state, not through the
        // window, so the window picks it up when it opens.
        ASSERT_TRUE(platform::MacState::update(
            simulatedMac.root(),
            [&](platform::MacState& state, QString*) {
                state.setValue({"pmPreferences", "AC Power", key}, value);
                return true;
            },
            &error))
            << error.toStdString();
    }
    // The charger value is read back from the simulated Mac's state, which is where pmset wrote
    // it.
    qint64 charger(const char* key) { return simulatedMac.state().value({"pmPreferences", "AC Power", key}).toInteger(); }

    QStringList notes()
    {
        QStringList values;
        // The notes come back in insertion order, so last() is the note written most recently.
        for (fw::RowSet& row : application.tracker->database()->SelectSQL(
                 QStringLiteral("SELECT value FROM events WHERE type = 7 ORDER BY rowid")))
            values << row.ColumnAt(0).StringValue();
        return values;
    }

    platform::SimulatedMac simulatedMac{home.path() + QStringLiteral("/sim")};
    std::unique_ptr<platform::ServicesScope> services;
    trackerApplication application;
    noteWrittenRecorder announced;
};

TEST_F(Fixes, AnApprovedFixChangesTheSettingAndRecordsANote)
{
    const struct {
        const char* key;
        int before;
        int after;
        // A member-function pointer picks the row of the window that belongs to each setting.
        sleepCheckSettingPreventingSleep& (sleepCheckWindow13::*row)() const;
        const char* note;
    } cases[] = {
        {"Display Sleep Timer", 0, 10, &sleepCheckWindow13::displayTimer,
         "Fixed: Sleep disabled because Display is set to Never sleep in the Sleep Check Window"},
        {"PrioritizeNetworkReachabilityOverSleep", 1, 0, &sleepCheckWindow13::networkPreference,
         "Fixed: \"Stay awake for networking\" is On in the Sleep Check Window"},
        {"System Sleep Timer", 0, 1, &sleepCheckWindow13::systemSleepTimer,
         "Fixed: Mac is set to stay awake when the display is off in the Sleep Check Window"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // The value is set before the window opens, so the row opens showing the setting that
        // keeps the Mac awake.
        setCharger(c.key, c.before);
        auto* window = openWindow();
        sleepCheckSettingPreventingSleep& row = (window->*c.row)();
        ASSERT_TRUE(row.isFixable());
        // The recorder is emptied so that only this case's announcement is counted.
        announced.rowids.clear();
        announced.databases.clear();

        fw::ScriptedDialogs dialogs;
        // The Action press answers the authorization prompt.
        dialogs.press(fw::DialogButton::Action);
        row.fixButton().click();
        // The checks below run only after the test clock has moved on.
        clock.advance(1);

        ASSERT_EQ(dialogs.requests().size(), 1u);
        EXPECT_EQ(dialogs.last().kind, fw::DialogKind::Authorization);
        EXPECT_EQ(dialogs.last().message, sleepCheckWindow13::fixPrompt());
        EXPECT_EQ(charger(c.key), c.after);
        // The rows show the new state; the note quotes the message from before.
        EXPECT_TRUE(row.isValid());
        EXPECT_FALSE(row.isFixable());
        EXPECT_EQ(notes().last(), c.note);
        ASSERT_EQ(announced.rowids.size(), 1u);
        // The announcement carries the row id of the note just written and the tracker's own
        // database.
        EXPECT_EQ(announced.rowids[0], application.tracker->database()->LastRowID());
        EXPECT_EQ(announced.databases[0], application.tracker->database());
        // Deleting the window lets the next case open a new one that reads the new setting.
        delete window;
    }
    // Each of the three cases added exactly one note.
    EXPECT_EQ(notes().size(), 3);
}

TEST_F(Fixes, ACancelledFixShowsTheErrorAndChangesNothing)
{
    setCharger("Display Sleep Timer", 0);
    auto* window = openWindow();
    fw::ScriptedDialogs dialogs;
    dialogs.press(fw::DialogButton::Cancel);
    window->displayTimer().fixButton().click();
    clock.advance(1);

    // A cancelled prompt leads to a second request, the error alert; the setting, the row, the
    // history and the announcements stay as they were.
    ASSERT_EQ(dialogs.requests().size(), 2u);
    EXPECT_EQ(dialogs.last().message, "Unable to modiy the Power Managment settings");
    EXPECT_TRUE(dialogs.last().explanation.startsWith("User canceled.")) << dialogs.last().explanation.toStdString();
    EXPECT_EQ(charger("Display Sleep Timer"), 0);
    EXPECT_FALSE(window->displayTimer().isValid());
    EXPECT_TRUE(notes().isEmpty());
    EXPECT_TRUE(announced.rowids.empty());
}

TEST_F(Fixes, ANoteThatCannotBeWrittenIsReportedAndNotAnnounced)
{
    setCharger("Display Sleep Timer", 0);
    auto* window = openWindow();
    // With query_only set, the database refuses writes, so only the note fails.
    application.tracker->database()->ExecuteSQL(QStringLiteral("PRAGMA query_only = 1"));
    fw::ScriptedDialogs dialogs;
    dialogs.press(fw::DialogButton::Action);
    window->displayTimer().fixButton().click();
    clock.advance(1);

    // The setting is still applied. The failed note leads to a second dialog, and nothing is
    // announced.
    EXPECT_EQ(charger("Display Sleep Timer"), 10);
    ASSERT_EQ(dialogs.requests().size(), 2u);
    EXPECT_EQ(dialogs.last().message, "Unable to record the change in the history");
    EXPECT_TRUE(dialogs.last().explanation.contains("readonly")) << dialogs.last().explanation.toStdString();
    EXPECT_TRUE(announced.rowids.empty());
}

} // namespace
