/*
 * Tests the dark-wake chart item. Each fixture test stores a sleep and its log through the history
 * fixture, then adds a dark-wake session that points at a range of that log. It builds the item
 * from the wake's type-5 row and calls collectInformation. It then checks the log lines, wake and
 * sleep reasons, assertion activity, title and battery drop the item derived. The last test uses
 * only the constructor, to check how the span is cut at midnight and how the parent screen event
 * is held.
 */
#include "support/HistoryFixture.h"
#include "tracking/assertions/pmProcessAssertionGroup.h"
#include "tracking/items/shChartDarkWake.h"
#include "tracking/items/shChartScreenEvent.h"

#include <gtest/gtest.h>

namespace {

const QString kDidNotSleep = "DID NOT SLEEP";

// Returns the rowid the query yields for one session and event type. The tests pass type 2 for a
// sleep row and type 5 for a dark-wake row.
qint64 rowOf(nocturoDatabase& database, const QString& UUID, qint64 type)
{
    fw::RowSet rows = database.SelectSQL("SELECT rowid FROM events WHERE sessionUUID = ? AND type = ?", UUID, type);
    return rows.Column("rowid").Int64Value();
}

class chartDarkWakes : public testing::Test {
protected:
    testsupport::HistoryFixture history;
    // The wake runs from 01:00 to 01:02, inside a sleep from midnight to 06:00. Its span is
    // therefore 120 seconds, which is the duration the merged-causes test expects for an assertion
    // held all through it.
    const fw::Date sleepStart{2024, 3, 5, 0, 0, 0};
    const fw::Date sleepEnd{2024, 3, 5, 6, 0, 0};
    const fw::Date start{2024, 3, 5, 1, 0, 0};
    const fw::Date end{2024, 3, 5, 1, 2, 0};
    QString sleepUUID;

    // Overwrites sleepUUID on every call, so each loop iteration below loads against the sleep it
    // has just added. The 5000 to 4990 mAh readings are what the pointer test sees as -10.
    void addSleep(const QStringList& log, const QString& assertions = {})
    {
        testsupport::sleepDetails details;
        details.log = log.join('\n');
        details.assertions = assertions;
        details.mAhBefore = 5000;
        details.mAhAfter = 4990;
        sleepUUID = history.addSleep(sleepStart, sleepEnd, details);
    }
    // first and last are log line indices stored on the dark wake. The item starts with empty log
    // data and a null screen event, and collectInformation turns the stored pointer into lines.
    std::shared_ptr<shChartDarkWake> loaded(const QString& title, qint64 first, qint64 last)
    {
        const QString UUID = history.addDarkWake(sleepUUID, start, end, "EC.RTC", first, last);
        auto item = std::make_shared<shChartDarkWake>(title, start, end, rowOf(history.database(), UUID, 5),
                                                      QString(), nullptr);
        item->collectInformation(history.database());
        return item;
    }
};

const QStringList kLog = {
    "2024-03-05 00:00:00 powerd:sleepWake] Entering Sleep state due to 'Idle Sleep'",
    "2024-03-05 01:00:00 powerd:sleepWake] DarkWake from Deep Idle [CDNP] : due to EC.ARPT/Magic Packet",
    "2024-03-05 01:00:40 powerd[1:2] [com.apple.powerd:assertions] Process dasd.110 Released BackgroundTask "
    "\"com.apple.dasd.job\" age:00:00:50 id:9",
    "2024-03-05 01:01:00 powerd[1:2] [com.apple.powerd:assertions] Process dasd.110 Created BackgroundTask "
    "\"com.apple.dasd.job\" age:00:00:00 id:10",
    "2024-03-05 01:01:50 powerd:sleepWake] Entering Sleep state due to 'Maintenance Sleep'",
    "no date powerd:sleepWake] DarkWake from Deep Idle due to ignored",
};

TEST_F(chartDarkWakes, ReadTheirLinesOfTheSleepsLog)
{
    addSleep(kLog);
    const auto item = loaded("Insomnia", 1, 5);
    // mid(1, 5) takes indices 1 through 5, so the range includes its last index, and the undated
    // line is kept in the text.
    EXPECT_EQ(item->logData, kLog.mid(1, 5).join('\n'));
    EXPECT_EQ(item->parentRecordRowID, rowOf(history.database(), sleepUUID, 2));
    EXPECT_EQ(item->wakeReason, "EC.ARPT/Magic Packet");
    // A reason starting with EC.ARPT counts as a network wake. The lower-case ec.arpt case in the
    // next test does not.
    EXPECT_TRUE(item->networkWakeWeBelieve());
    EXPECT_EQ(item->sleepReason, "Maintenance Sleep");
    // Only the two assertion lines become activity entries. The first of them, the release, comes
    // first.
    ASSERT_EQ(item->activity.size(), 2u);
    EXPECT_EQ(item->activity[0]->action, "Released");
    EXPECT_EQ(item->Title, "Insomnia");
    EXPECT_EQ(item->mAhDischargedTotal, 0);
    EXPECT_TRUE(item->possibleCauses.empty());
}

TEST_F(chartDarkWakes, ReasonLinesInTheirOtherForms)
{
    struct Case {
        const char* line;
        const char* wakeReason;
        const char* sleepReason;
        bool network;
    };
    // Every line is stored as the only line of range 1..1. Lines without the usual markers yield
    // fragments of the line itself, as the expected strings show. "wifibt wlan" is taken as a
    // network wake.
    const Case cases[] = {
        {"2024-03-05 01:00:00 powerd:sleepWake] DarkWake from Idle due to wifibt wlan/x", "wifibt wlan/x", "", true},
        {"2024-03-05 01:00:00 powerd:sleepWake] DarkWake from Idle", "-05 01:00:00 powerd:sleepWake] DarkWake from Idle",
         "", false},
        {"2024-03-05 01:00:00 powerd:sleepWake] DarkWake from Idle due to ec.arpt/x", "ec.arpt/x", "", false},
        {"2024-03-05 01:00:00 powerd:sleepWake] Entering Sleep state", "", "05 01:00:00 powerd:sleepWake] Entering Sleep stat",
         false},
        {"2024-03-05 01:00:00 Prevent sleep for expected user activity", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        addSleep({"2024-03-05 00:00:00 start", c.line, "2024-03-05 06:00:00 end"});
        const auto item = loaded("Insomnia", 1, 1);
        EXPECT_EQ(item->wakeReason, c.wakeReason);
        EXPECT_EQ(item->sleepReason, c.sleepReason);
        EXPECT_EQ(item->networkWakeWeBelieve(), c.network);
        EXPECT_EQ(item->Title, "Insomnia");
    }
}

TEST_F(chartDarkWakes, APointerOutsideTheLogGivesNoLines)
{
    struct Case {
        qint64 first, last;
        bool keepsPointer;
        const char* title;
    };
    // The log has six lines, indices 0 to 5, so 1..9 runs past its end and 3..1 is reversed. Only
    // 1..3 keeps the given title. Every other range, including 1..2, which stops before the
    // Created line, gets the other title.
    const Case cases[] = {
        {3, 1, false, "Insuffcient Data"}, {1, 9, true, "Insuffcient Data"}, {5, 5, true, "Insuffcient Data"},
        {1, 2, false, "Insuffcient Data"}, {1, 3, false, "DID NOT SLEEP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << "-" << c.last);
        addSleep(kLog);
        const auto item = loaded(kDidNotSleep, c.first, c.last);
        // When the lines are not resolved, logData still holds the raw pointer: the sleep UUID,
        // first and last, joined by tabs.
        const QString pointer = sleepUUID + '\t' + QString::number(c.first) + '\t' + QString::number(c.last);
        if (c.keepsPointer) {
            EXPECT_EQ(item->logData, pointer);
            EXPECT_TRUE(item->wakeReason.isEmpty());
            EXPECT_TRUE(item->activity.empty());
        } else if (c.first > c.last) {
            EXPECT_EQ(item->logData, "");
        }
        EXPECT_EQ(item->Title, c.title);
        // In every case here the sleep's drop from 5000 to 4990 mAh is reported as -10.
        EXPECT_EQ(item->mAhDischargedTotal, -10);
    }
}

TEST_F(chartDarkWakes, TheirLinesAreFoundWholeAmongTextInOtherScripts)
{
    const QStringList log = {
        "2024-03-05 00:00:00 powerd:sleepWake] Entering Sleep state due to 'Zoë’s Mac ☾ 眠る'",
        "2024-03-05 01:00:00 powerd:sleepWake] DarkWake from Deep Idle [CDNP] : due to Café ☕ Wi‑Fi",
        "2024-03-05 01:00:40 powerd:sleepWake] Entering Sleep state due to 'Zoë’s Mac ☾'",
    };
    addSleep(log);
    // Range 1..2 covers the last two lines, which is what log.mid(1) returns.
    const auto item = loaded("Insomnia", 1, 2);
    EXPECT_EQ(item->logData, log.mid(1).join('\n'));
    EXPECT_EQ(item->wakeReason, "Café ☕ Wi‑Fi");
    // The sleep reason is the quoted text without its quotes. The non-ASCII characters survive
    // whole.
    EXPECT_EQ(item->sleepReason, "Zoë’s Mac ☾");
}

TEST_F(chartDarkWakes, ADarkWakeThatDidNotSleepMergesItsCauses)
{
    // Two held assertions are listed by owning process. Only the dasd one is also named by lines
    // in the range.
    addSleep(kLog, "Listed by owning process:\n"
                   "   pid 110(dasd): [0x1] 00:01:00 BackgroundTask named: \"com.apple.dasd.job\"\n"
                   "   pid 77(sharingd): [0x2] 00:00:30 PreventUserIdleSystemSleep named: \"idle\"\n");
    // Range 1..4 covers the wake, the release, the re-creation and the next sleep line. The DID
    // NOT SLEEP title is kept.
    const auto item = loaded(kDidNotSleep, 1, 4);
    EXPECT_EQ(item->Title, kDidNotSleep);
    // One cause is the unmentioned idle assertion, which comes first. The other is a group for the
    // job that appears in the lines.
    ASSERT_EQ(item->possibleCauses.size(), 2u);
    // The held assertion no line mentions covers the whole dark wake.
    const auto idle = std::dynamic_pointer_cast<pmProcessAssertion>(item->possibleCauses[0]);
    EXPECT_EQ(idle->message, "idle");
    EXPECT_EQ(idle->dateTime, start);
    EXPECT_EQ(idle->duration, 120);
    // The job was released 40 s in and made again at 60 s: two members, 100 s together.
    const auto job = std::dynamic_pointer_cast<pmProcessAssertionGroup>(item->possibleCauses[1]);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->message, "com.apple.dasd.job");
    ASSERT_EQ(job->item.size(), 2u);
    EXPECT_EQ(job->item[0]->dateTime, start);
    EXPECT_EQ(job->item[0]->duration, 40);
    EXPECT_EQ(job->item[1]->duration, 60);
    EXPECT_EQ(job->duration, 100);
}

TEST_F(chartDarkWakes, AMissingRowFailsAndLoadsAgainLater)
{
    // Row 999 does not exist in the fresh database, so collectInformation throws and leaves
    // hasCollectedData false. A later call can therefore try again.
    shChartDarkWake item("Insomnia", start, end, 999, {}, nullptr);
    EXPECT_THROW(item.collectInformation(history.database()), fw::DatabaseException);
    EXPECT_FALSE(item.hasCollectedData());
}

TEST(chartDarkWakeItems, CutTheirSpanAndHoldTheirSleepWeakly)
{
    auto sleep = std::make_shared<shChartScreenEvent>("Screen Off", fw::Date(2024, 3, 4, 22, 0, 0),
                                                      fw::Date(2024, 3, 5, 6, 0, 0), 1, QString());
    // The wake runs from 23:59 to 00:01, so its span is cut into two rects. The first starts at
    // 23*3600 + 59*60 = 86340 seconds and lasts 60 s; the second starts at 0 on the next day and
    // also lasts 60 s.
    shChartDarkWake item("Insomnia", fw::Date(2024, 3, 4, 23, 59, 0), fw::Date(2024, 3, 5, 0, 1, 0), 2,
                         "uuid\t3\t4", sleep);
    EXPECT_EQ(item.status, 1);
    EXPECT_TRUE(item.overview.isEmpty());
    ASSERT_EQ(item.rects.size(), 2u);
    EXPECT_EQ(item.rects[0].secondsFromMidnight, 86340);
    EXPECT_EQ(item.rects[0].duration, 60);
    EXPECT_EQ(item.rects[1].secondsFromMidnight, 0);
    EXPECT_EQ(item.rects[1].duration, 60);
    // screenEvent returns the sleep while another owner holds it and null once that owner resets
    // it, so the item holds only a weak reference.
    EXPECT_EQ(item.screenEvent(), sleep);
    EXPECT_TRUE(item.IsEventImplemented("collectInformation"));
    sleep.reset();
    EXPECT_EQ(item.screenEvent(), nullptr);
}

}  // namespace
