// The record update pass on a small history: which start rows get flag 2, which wake
// reasons are rewritten, the one count of both, a sleep without its sleepSessions row,
// a second run, and the window's report of it.
#include "preferencesScope.h"

#include "fw/Database.h"
#include "preferences/recordUpdatePass.h"
#include "support/HistoryFixture.h"
#include "tracking/items/shChartScreenEvent.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Snapshots whose IOPMUserTriggeredFullWake is false or true in JSON form; the XML plist form
// below carries the same false value.
const QString kJsonNotUserWake = QStringLiteral("{\n  \"IOPMUserTriggeredFullWake\" : false\n}");
const QString kJsonUserWake = QStringLiteral("{\n  \"IOPMUserTriggeredFullWake\" : true\n}");
const QString kXmlNotUserWake = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
    "<key>IOPMUserTriggeredFullWake</key><false/></dict></plist>");
// A log line from which discoverWakeReason_jun22 derives a reason, used where a reason must differ
// from the stored one.
const QString kHIDLog = QStringLiteral("2024-01-02 06:00:00 powerd: Wake from Deep Idle [CDNVA] : due to HID Activity\n");

fw::Date updatePassNight(int day, int hours = 0)
{
    // Each sleep starts at hour 23 of its own day; hours is added to that hour field, so hours 8
    // gives 23 + 8 = 31.
    return fw::Date(2024, 1, day, 23 + hours, 0, 0);
}

qint64 startRowOptions(testsupport::HistoryFixture& history, const QString& uuid)
{
    fw::RowSet row = history.database().SelectSQL(
        QStringLiteral("SELECT options FROM events WHERE sessionUUID = ? AND type = 2"), uuid);
    // Reads the options of the session's type 2 row in events, the row the pass flags.
    return row.Column(QStringLiteral("options")).IntegerValue();
}

QString discoveredReason(testsupport::HistoryFixture& history, const QString& uuid)
{
    fw::RowSet row = history.database().SelectSQL(
        QStringLiteral("SELECT wakeReasonDiscovered FROM sleepSessions WHERE UUID = ?"), uuid);
    // "<no row>" marks a missing sleepSessions row, so it cannot be confused with any stored
    // reason.
    return row.AfterLastRow() ? QStringLiteral("<no row>") : row.Column(QStringLiteral("wakeReasonDiscovered")).StringValue();
}

struct updatePassSleep {
    const char* name;
    QString settings;
    qint64 options;
    QString wakeReason;
    QString log;
    // Current stores the reason discovery gives now, Stale stores the literal "stale", and
    // OtherCase stores the current reason in upper case.
    enum Stored { Current, Stale, OtherCase } stored;
    bool dropSleepSessionsRow;
    qint64 optionsAfter;
    bool reasonRewritten;
};

}

class recordUpdatePassTest : public ::testing::Test {
protected:
    // scope is declared before history, so history is destroyed first, before the scope restores
    // the globals.
    preferencesScope scope;
    testsupport::HistoryFixture history;

    qint64 runPass()
    {
        // run is handed a function that returns the database and reports how many rows it changed.
        return recordUpdatePass::run([this]() -> nocturoDatabase& { return history.database(); });
    }
};

TEST_F(recordUpdatePassTest, FlagsWakesNotTriggeredByTheUserAndClassifiesWakesAgainCountingEachSavedRow)
{
    const QString lid = QStringLiteral("EC.LidOpen (User)");
    const updatePassSleep sleeps[] = {
        {"JSON false, options NULL", kJsonNotUserWake, 0, lid, {}, updatePassSleep::Current, false, 2, false},
        {"JSON false, flag 2 already", kJsonNotUserWake, 2, lid, {}, updatePassSleep::Current, false, 2, false},
        {"JSON false, other bits kept", kJsonNotUserWake, 8, lid, {}, updatePassSleep::Current, false, 10, false},
        {"XML snapshot never matches", kXmlNotUserWake, 0, lid, {}, updatePassSleep::Current, false, 0, false},
        {"JSON true", kJsonUserWake, 0, lid, {}, updatePassSleep::Current, false, 0, false},
        {"stale reason", kJsonUserWake, 0, lid, kHIDLog, updatePassSleep::Stale, false, 0, true},
        {"reason differs in letter case only", kJsonUserWake, 0, lid, {}, updatePassSleep::OtherCase, false, 0, false},
        {"no sleepSessions row", {}, 0, {}, kHIDLog, updatePassSleep::Stale, true, 0, false},
    };
    // Without a non-empty reason, the dropped-row case could not show that the pass writes nothing
    // for a sleep without its row.
    ASSERT_FALSE(shChartScreenEvent::discoverWakeReason_jun22({}, kHIDLog).isEmpty())
        << "the sleep without its row must have a reason to write";

    std::vector<QString> uuids;
    int day = 1;
    for (const updatePassSleep& sleep : sleeps) {
        testsupport::sleepDetails details;
        details.settings = sleep.settings;
        details.options = sleep.options;
        details.wakeReason = sleep.wakeReason;
        details.log = sleep.log;
        const QString reason = shChartScreenEvent::discoverWakeReason_jun22(sleep.wakeReason, sleep.log);
        // Chooses the stored reason according to the case's Stored value.
        details.wakeReasonDiscovered = sleep.stored == updatePassSleep::Stale       ? QStringLiteral("stale")
                                       : sleep.stored == updatePassSleep::OtherCase ? reason.toUpper()
                                                                                   : reason;
        const QString uuid = history.addSleep(updatePassNight(day), updatePassNight(day, 8), details);
        ++day;
        if (sleep.dropSleepSessionsRow)
            history.database().ExecuteSQL(QStringLiteral("DELETE FROM sleepSessions WHERE UUID = ?"), uuid);
        uuids.push_back(uuid);
    }
    // A dark wake on the first sleep adds event rows that are not sleep starts, for the flag check
    // below.
    history.addDarkWake(uuids.front(), updatePassNight(1, 1), updatePassNight(1, 2), QStringLiteral("RTC"));

    // Traced: flag 2 is ORed into two start rows (0 gives 2, 8 gives 10), and the stale reason is
    // rewritten once, which makes 3. The XML form, JSON true, an existing flag 2, a case-only
    // difference and a missing row add nothing.
    EXPECT_EQ(runPass(), 3);
    for (std::size_t index = 0; index < uuids.size(); ++index) {
        const updatePassSleep& sleep = sleeps[index];
        SCOPED_TRACE(sleep.name);
        EXPECT_EQ(startRowOptions(history, uuids[index]), sleep.optionsAfter);
        if (sleep.dropSleepSessionsRow)
            EXPECT_EQ(discoveredReason(history, uuids[index]), "<no row>");
        else if (sleep.reasonRewritten)
            EXPECT_EQ(discoveredReason(history, uuids[index]),
                      shChartScreenEvent::discoverWakeReason_jun22(sleep.wakeReason, sleep.log));
        else
            EXPECT_NE(discoveredReason(history, uuids[index]), "stale");
    }
    fw::RowSet untouched = history.database().SelectSQL(
        QStringLiteral("SELECT COUNT(*) AS n FROM events WHERE (type <> 2 OR value = '1') AND options = 2"));
    EXPECT_EQ(untouched.Column(QStringLiteral("n")).IntegerValue(), 0) << "only sleep start rows are flagged";

    // The second run must find every flag and reason already in place.
    EXPECT_EQ(runPass(), 0) << "a second run finds everything done";
}

TEST_F(recordUpdatePassTest, AnEmptyHistoryChangesNothing)
{
    EXPECT_EQ(runPass(), 0);
}

TEST(recordUpdatePassReport, TheMessageCarriesTheCount)
{
    struct Case {
        qint64 changes;
        QString text;
    };
    // The count is written with a group separator (1234 gives "1,234"); 1 still reads "Records".
    // Message and explanation are joined by a blank line.
    const Case cases[] = {
        {0, "No records were updated\n\nWe checked 'em all and could not find any that needed updating."},
        {1, "1 Records Updated\n\nWe found a bunch of records that needed updating, so we updated them."},
        {1234, "1,234 Records Updated\n\nWe found a bunch of records that needed updating, so we updated them."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.changes);
        EXPECT_EQ(recordUpdatePass::reportText(c.changes), c.text);
    }
}

TEST(recordUpdatePassWindow, TheButtonReportsTheCountForTheLiveHistory)
{
    preferencesScope scope;
    QTemporaryDir folder;
    std::shared_ptr<sleepTracker> tracker = sleepTracker::create();
    tracker->file = QDir(folder.path()).filePath(QStringLiteral("sleepHistory.sqlite"));
    tracker->connect();
    ASSERT_TRUE(tracker->isConnected);
    // The application returns the tracker's database only while it is connected, so the connection
    // is checked before the tracker is installed.
    scope.application.setTracker(tracker);
    testsupport::HistoryFixture history(*tracker->database());
    testsupport::sleepDetails details;
    details.settings = kJsonNotUserWake;
    // The stored reason equals what discovery gives for empty inputs, so only the flag is changed
    // and the first count is 1.
    details.wakeReasonDiscovered = shChartScreenEvent::discoverWakeReason_jun22({}, {});
    history.addSleep(updatePassNight(1), updatePassNight(1, 1), details);

    preferencesWindow& window = scope.openWindow();
    window.findAutomatedWakes().click();
    // ASSERT stops here so last() is never called on an empty list.
    ASSERT_FALSE(scope.dialogs.requests().empty());
    EXPECT_EQ(scope.dialogs.last().message, "1 Records Updated");
    window.findAutomatedWakes().click();
    EXPECT_EQ(scope.dialogs.last().message, "No records were updated");
    // The dialog takes the report's first part as its message and the part after the blank line as
    // its explanation.
    EXPECT_EQ(scope.dialogs.last().explanation, "We checked 'em all and could not find any that needed updating.");
}
