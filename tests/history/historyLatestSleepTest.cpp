// The Latest Sleep command of the history window: which of the calendar's items it
// selects, what it leaves alone, and the method trail it writes.
#include "history/window/sleepHistoryViewer.h"

#include "history/window/historyApplication.h"
#include "support/TempHome.h"
#include "support/TimeZoneScope.h"
#include "tracking/items/shChartDarkWake.h"
#include "tracking/items/shChartScreenEvent.h"
#include "tracking/trackingApplication.h"
#include "historyWindowScope.h"

#include <gtest/gtest.h>

namespace {

// Fixed clock passed to historyWindowScope, so the window's period does not depend on the real
// date.
const fw::Date kLatestSleepNow(2024, 6, 16, 12, 0, 0);

// Appends each checkpoint name to a log owned by the diagnostics object, which must outlive every
// tracker it hands out.
class latestSleepTrail : public KIVMethodTracker {
public:
    explicit latestSleepTrail(QStringList& log) : log_(log) {}
    void setCheckpoint(const QString& name) override { log_ << name; }

private:
    QStringList& log_;
};

// Installed as the tracking application, it serves as its own diagnostics; each call to
// startWithMethodName logs the method name and description, then returns a trail that writes into
// the same log, so the log reads in call order.
class latestSleepDiagnostics : public trackingDiagnostics, public trackingApplication {
public:
    void setSleepStatus(qint64) override {}
    std::unique_ptr<KIVMethodTracker> startWithMethodName(const QString& method, const QString& description) override
    {
        log << method << description;
        return std::make_unique<latestSleepTrail>(log);
    }
    trackingDiagnostics* diagnostics() override { return this; }

    QStringList log;
};

// 'd' makes a dark wake and any other letter a sleep; every item has the same start and end, so
// only its kind and row id can decide which one is chosen.
std::shared_ptr<shChartGroup> latestSleepItem(char kind, qint64 rowid)
{
    const fw::Date start(2024, 6, 10, 23, 0, 0);
    const fw::Date end(2024, 6, 11, 7, 0, 0);
    if (kind == 'd')
        return std::make_shared<shChartDarkWake>(QStringLiteral("Dark wake"), start, end, rowid, QString(), nullptr);
    return std::make_shared<shChartScreenEvent>(QStringLiteral("Sleep"), start, end, rowid, QString());
}

class HistoryLatestSleep : public testing::Test {
protected:
    void SetUp() override
    {
        // Installed before the window is created and removed in TearDown, so the window never sees
        // a stale diagnostics pointer.
        trackingApplication::install(&diagnostics);
        window = fw::Window::create<sleepHistoryViewer>();
        calendar = window->calendarView1();
        // The window's own handler is copied before being replaced, so the wrapper counts each
        // selection change and still runs it.
        const std::function<void()> windowHandler = calendar->selectionChanged;
        calendar->selectionChanged = [this, windowHandler] {
            ++selectionChanges;
            windowHandler();
        };
    }
    void TearDown() override { trackingApplication::install(nullptr); }

    testsupport::TempHome home;
    testsupport::TimeZoneScope zone{"UTC"};
    historyApplication app;
    historyWindowScope scope{app, kLatestSleepNow};
    latestSleepDiagnostics diagnostics;
    sleepHistoryViewer* window = nullptr;
    calendarViewLTR* calendar = nullptr;
    int selectionChanges = 0;
};

// The cases expect the sleep with the highest row id to win; on a tie, screenOff beats
// itemsOfInterest and the earlier entry beats the later one; dark wakes and row ids of 0 or less
// are ignored.
TEST_F(HistoryLatestSleep, TheSleepRecordedLastIsSelected)
{
    // Items are written "s12" (a sleep) or "d12" (a dark wake) with their row id. The
    // expected item is "screenOff:1", "itemsOfInterest:0", or "" for the selection left as
    // it was (a sleep that is not in either list).
    struct Case {
        const char* name;
        std::vector<const char*> screenOff;
        std::vector<const char*> itemsOfInterest;
        const char* expected;
    } cases[] = {
        {"plain sleeps", {"s10", "s40", "s25"}, {}, "screenOff:1"},
        {"a notable sleep recorded later", {"s10", "s40"}, {"s41"}, "itemsOfInterest:0"},
        {"a later dark wake is no sleep", {"s10", "s40"}, {"d99"}, "screenOff:1"},
        {"a plain sleep wins a tie", {"s40"}, {"s40"}, "screenOff:0"},
        {"the first of a tie wins", {"s40", "s40"}, {}, "screenOff:0"},
        {"among notable sleeps after a dark wake", {}, {"d50", "s30", "s45", "d60"}, "itemsOfInterest:2"},
        {"an empty period", {}, {}, ""},
        {"dark wakes only", {}, {"d5", "d9"}, ""},
        {"row ids of 0 or less", {"s0", "s-3"}, {"s0"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto make = [](const std::vector<const char*>& specs) {
            std::vector<std::shared_ptr<shChartGroup>> items;
            for (const char* spec : specs)
                items.push_back(latestSleepItem(spec[0], QByteArray(spec + 1).toLongLong()));
            return items;
        };
        calendar->screenOff = make(c.screenOff);
        calendar->itemsOfInterest = make(c.itemsOfInterest);
        // Row 7 is in neither list, so an unchanged selection can be told apart from a chosen
        // item.
        const std::shared_ptr<shChartGroup> before = latestSleepItem('s', 7);
        calendar->setSelectedItem(before);

        window->showLastSleep();

        // An empty expectation splits into one empty part, which matches neither list name, so
        // `wanted` stays the preselected item.
        const QStringList expected = QString::fromLatin1(c.expected).split(u':');
        std::shared_ptr<shChartTimedItem> wanted = before;
        if (expected.first() == QLatin1String("screenOff"))
            wanted = calendar->screenOff.at(expected.last().toInt());
        else if (expected.first() == QLatin1String("itemsOfInterest"))
            wanted = calendar->itemsOfInterest.at(expected.last().toInt());
        EXPECT_EQ(calendar->selectedItem(), wanted);
    }
}

TEST_F(HistoryLatestSleep, SelectingTheLatestSleepAgainRaisesTheSelectionAndKeepsTheTrail)
{
    calendar->screenOff = {latestSleepItem('s', 3), latestSleepItem('s', 8)};
    // What the command logs from start to selection: the entries written by startWithMethodName
    // followed by each checkpoint.
    const QStringList fullTrail{"sleepHistoryViewer.showLastSleep", "checking shchartgroups",
                                "checking shchartTimedItem (items of Interest)",
                                "Setting Calendar.selected to lastSleep"};

    EXPECT_TRUE(window->menuHandlers().call(QStringLiteral("viewLastSleep")));
    EXPECT_EQ(calendar->selectedItem(), calendar->screenOff.back());
    // The menu command reaches showLastSleep, and the selection change is raised exactly once.
    EXPECT_EQ(selectionChanges, 1);
    // The sidebar's panel, which the selection rebuilds, writes its own trail after it.
    EXPECT_EQ(diagnostics.log.mid(0, fullTrail.size()), fullTrail);

    window->showLastSleep();
    EXPECT_EQ(calendar->selectedItem(), calendar->screenOff.back());
    // Choosing the item that is already selected still raises the change again.
    EXPECT_EQ(selectionChanges, 2);

    // Nothing to choose: the trail stops before the selection, which is not raised.
    diagnostics.log.clear();
    calendar->screenOff.clear();
    window->showLastSleep();
    EXPECT_EQ(selectionChanges, 2);
    EXPECT_EQ(diagnostics.log, fullTrail.mid(0, 3));
}

}
