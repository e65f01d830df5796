// The wake-reason row, the group row and the group list popover: value texts and label
// fitting, the popover's rules (day captions, sort texts, height, header columns), its
// sorting, selection and closing in a history window, the rows' clicks (a hostile reason
// lists exactly its wakes), and screenshots.
#include "historyWindowScope.h"

#include "bridge/KLDateFormatter.h"
#include "controls/integration/HostListBoxHacker.h"
#include "controls/lists/KLListboxForAqua.h"
#include "fw/ui/Label.h"
#include "fw/ui/ScriptedDialogs.h"
#include "fw/ui/Window.h"
#include "history/calendar/calendarViewLTR.h"
#include "history/infopanel/Infopanel.h"
#include "history/rows/IOIGroupView.h"
#include "history/rows/IOIGroupViewer.h"
#include "history/rows/infoPanelWakeReasonView.h"
#include "history/window/sleepHistoryViewer.h"
#include "kit/ui/KIVAppearance.h"
#include "tracking/aggregatedDataObject.h"
#include "tracking/items/shChartScreenEvent.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The fixed present moment given to the history window. The Today and Yesterday captions in these
// tests are judged against it.
const fw::Date kGroupsNow(2024, 6, 16, 12, 0, 0);

// With a total, the text is count over total as a whole percent rounded to nearest, so 1 of 3 is
// 33% and 2 of 3 is 67%, and it can pass 100%. With a total of 0 it is the plain count with locale
// grouping, so 1234 becomes 1,234.
TEST(GroupRowsRules, ValueTexts)
{
    // en_US supplies the comma grouping separator. The locale is reset to C at the end.
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    struct Case {
        qint64 count, total;
        const char* text;
    } cases[] = {{3, 4, "75%"}, {1, 4, "25%"}, {1, 3, "33%"},      {2, 3, "67%"}, {5, 3, "167%"},
                 {1234, 0, "1,234"}, {1200, 0, "1,200"}, {12, 0, "12"}, {0, 0, "0"}, {0, 7, "0%"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(infoListValueText(c.count, c.total), QString::fromUtf8(c.text));
    }
    QLocale::setDefault(QLocale::c());
}

TEST(GroupRowsRules, PopoverRules)
{
    // dayKey is the same for any time within one day. It differs across the leap-day boundary and
    // across a year boundary.
    EXPECT_EQ(IOIGroupViewer::rules::dayKey(fw::Date(2024, 3, 1, 0, 0, 1)),
              IOIGroupViewer::rules::dayKey(fw::Date(2024, 3, 1, 23, 59, 59)));
    EXPECT_NE(IOIGroupViewer::rules::dayKey(fw::Date(2024, 2, 29, 23, 59, 59)),
              IOIGroupViewer::rules::dayKey(fw::Date(2024, 3, 1, 0, 0, 0)));
    EXPECT_NE(IOIGroupViewer::rules::dayKey(fw::Date(2023, 12, 31)), IOIGroupViewer::rules::dayKey(fw::Date(2024, 1, 1)));

    // durationSortText gives a fixed-width text of 27 characters whose string order follows the
    // duration, so 59 seconds sorts before an hour. No duration gives an empty text.
    const QString short59 = IOIGroupViewer::rules::durationSortText(59.0);
    EXPECT_EQ(short59.size(), 27);
    EXPECT_LT(short59, IOIGroupViewer::rules::durationSortText(3600.0));
    EXPECT_TRUE(IOIGroupViewer::rules::durationSortText(std::nullopt).isEmpty());
    // dateSortText is 10 characters long, and a stamp one second later sorts after it.
    const QString stamp = IOIGroupViewer::rules::dateSortText(fw::Date(2024, 6, 1, 8, 0, 0));
    EXPECT_EQ(stamp.size(), 10);
    EXPECT_LT(stamp, IOIGroupViewer::rules::dateSortText(fw::Date(2024, 6, 1, 8, 0, 1)));

    struct heightCase {
        int rows, header, height;
    } heights[] = {{0, 25, 99}, {1, 25, 124}, {13, 25, 414}, {50, 25, 414}, {0, 0, 74}};
    for (const heightCase& c : heights) {
        SCOPED_TRACE(c.rows);
        EXPECT_EQ(IOIGroupViewer::rules::popoverHeight(c.rows, 25, c.header), c.height);
    }

    struct columnCase {
        int x, column;
    } columns[] = {{0, 0}, {181, 0}, {182, 1}, {279, 1}, {280, 0}, {900, 0}};
    for (const columnCase& c : columns) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(IOIGroupViewer::rules::columnAt({182, 98}, c.x), c.column);
    }
    // Descending (-1) and unsorted (0) both move to ascending (1), and ascending moves to
    // descending.
    EXPECT_EQ(IOIGroupViewer::rules::nextDirection(-1), 1);
    EXPECT_EQ(IOIGroupViewer::rules::nextDirection(0), 1);
    EXPECT_EQ(IOIGroupViewer::rules::nextDirection(1), -1);

    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    auto formatter = KLDateFormatter::createWithFormatString(QStringLiteral("MMM, d"), true, false);
    // Day keys for today and yesterday are passed in, so the captions depend only on them, not on
    // the clock.
    const double today = IOIGroupViewer::rules::dayKey(fw::Date(2024, 3, 1));
    const double yesterday = IOIGroupViewer::rules::dayKey(fw::Date(2024, 2, 29));
    struct captionCase {
        fw::Date date;
        const char* caption;
    } captions[] = {{fw::Date(2024, 3, 1, 0, 5, 0), "Today"},
                    {fw::Date(2024, 2, 29, 23, 0, 0), "Yesterday"},
                    {fw::Date(2024, 2, 28, 23, 0, 0), "Feb, 28th"},
                    {fw::Date(2023, 3, 1, 12, 0, 0), "Mar, 1st"}};
    for (const captionCase& c : captions) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(IOIGroupViewer::rules::dateCaption(c.date, today, yesterday, *formatter), QString::fromUtf8(c.caption));
    }
    QLocale::setDefault(QLocale::c());
}

// A history window on a file of its own, so each test chooses the records.
class GroupRowsTest : public testing::Test {
protected:
    // An application that claims a tracker and gives out the fixture's database as the tracker
    // database.
    class liveApplication : public historyApplication {
    public:
        bool hasTracker() const override { return true; }
        nocturoDatabase* trackerDatabase() const override { return database; }
        nocturoDatabase* database = nullptr;
    };

    // Must be called after the records are added, since the window loads them when it opens. The
    // calendar is then taken from the window's first calendar view.
    void open()
    {
        history.database().dataVersion = 11;
        app.database = &history.database();
        scope = std::make_unique<historyWindowScope>(app, kGroupsNow);
        window = fw::Window::create<sleepHistoryViewer>();
        window->makeMainWindow();
        window->show();
        QApplication::processEvents();
        calendar = window->calendarView1();
    }
    void TearDown() override
    {
        // The history window scope is released before the fixture's database, which is destroyed
        // later with the members.
        scope.reset();
        QLocale::setDefault(QLocale::c());
    }
    // Finds a group by its exact start second, looking through sleeps first and then items of
    // interest. Answers null when neither list matches.
    std::shared_ptr<shChartGroup> screenOffAt(const fw::Date& start) const
    {
        for (const auto& group : calendar->screenOff)
            if (group->startDate && group->startDate->TotalSeconds() == start.TotalSeconds())
                return group;
        for (const auto& group : calendar->itemsOfInterest)
            if (group->startDate && group->startDate->TotalSeconds() == start.TotalSeconds())
                return group;
        return nullptr;
    }
    // The row tags in display order, each read back as a rowid.
    static QList<qint64> rowids(IOIGroupViewer& popover)
    {
        QList<qint64> ids;
        for (int row = 0; row < popover.Listbox1().RowCount(); ++row)
            ids << popover.Listbox1().RowTagAt(row).toLongLong();
        return ids;
    }
    static QStringList shown(IOIGroupViewer& popover, int column)
    {
        QStringList texts;
        for (int row = 0; row < popover.Listbox1().RowCount(); ++row)
            texts << popover.displayTextAt(row, column);
        return texts;
    }
    // Presses without releasing at the centre of the row's rect.
    static void clickRow(IOIGroupViewer& popover, int row)
    {
        KLListboxForAqua& list = popover.Listbox1();
        const QRect box = list.visualItemRect(list.topLevelItem(row));
        QTest::mousePress(list.viewport(), Qt::LeftButton, {}, box.center());
    }
    static void clickHeader(IOIGroupViewer& popover, int x)
    {
        // Presses the header at height 5, at the given horizontal position.
        QTest::mousePress(popover.Listbox1().header()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
    }

    testsupport::HistoryFixture history;
    liveApplication app;
    std::unique_ptr<historyWindowScope> scope;
    sleepHistoryViewer* window = nullptr;
    calendarViewLTR* calendar = nullptr;
};

TEST_F(GroupRowsTest, LabelsFitTheValueAndKeepItsRightEdge)
{
    open();
    // 1234 groups, so a group row can be given as many records as each case's count, up to 1234.
    IOIGroupView::groupCollection none;
    for (int i = 0; i < 1234; ++i)
        none << std::make_shared<shChartGroup>(QStringLiteral("Insomnia"), fw::Date(2024, 6, 1), fw::Date(2024, 6, 1, 1),
                                               i, QString());
    struct Case {
        const char* name;
        qint64 count, total;
    } cases[] = {{"share", 3, 4}, {"count", 7, 0}, {"wide count", 1234, 0}, {"huge share", 123456789, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* reason = new infoPanelWakeReasonView(window);
        reason->QWidget::show();
        reason->resize(285, 24);
        reason->setDetails(QStringLiteral("a very long friendly wake reason name"), c.count, 5, c.total);
        auto* group = new IOIGroupView(window);
        group->QWidget::show();
        group->resize(285, 24);
        // The record count is clamped to the 1234 built groups. For the huge share case, the row
        // gets all of them with a total of 1.
        group->setDetails(QStringLiteral("Group"), none.mid(0, int(std::min<qint64>(c.count, 1234))), false, c.total);
        for (const auto& [name, value] :
             {std::pair{&reason->settingName(), &reason->settingStringValue()},
              std::pair{&group->settingName(), &group->settingStringValue()}}) {
            // Both rows lay out the same way. The value is sized to its hint and ends 14 points
            // inside the right edge of the 285-point row, and the name ends 8 points left of the
            // value.
            EXPECT_EQ(value->x() + value->width(), 285 - 14);
            EXPECT_EQ(value->width(), value->sizeHint().width());
            EXPECT_EQ(name->x() + name->width(), value->x() - 8);
        }
        // The wake-reason row shows exactly the text infoListValueText gives for the same count
        // and total.
        EXPECT_EQ(reason->settingStringValue().QLabel::text(), infoListValueText(c.count, c.total));
        delete reason;
        delete group;
    }
}

TEST_F(GroupRowsTest, GroupRowHoldsItsRecordsAndChoosesTheListing)
{
    const fw::Date first(2024, 6, 14, 23, 0, 0);
    const fw::Date second(2024, 6, 15, 23, 0, 0);
    testsupport::sleepDetails instant;
    instant.wakeReason = QStringLiteral("EC.LidOpen");
    history.addSleep(first, fw::Date(2024, 6, 15, 7, 0, 0), instant);
    // Two sleeps with the same wake reason, one ending on the day before the fixed present and one
    // on it.
    history.addSleep(second, fw::Date(2024, 6, 16, 7, 0, 0), instant);
    open();
    const auto a = screenOffAt(first);
    const auto b = screenOffAt(second);
    ASSERT_TRUE(a && b);
    // A record outside the loaded period with rowid 999. Only its position in the collection
    // matters here.
    const auto c = std::make_shared<shChartGroup>(QStringLiteral("Insomnia"), fw::Date(2024, 6, 10),
                                                  fw::Date(2024, 6, 10, 1), 999, QString());
    const IOIGroupView::groupCollection records{a, b, c};

    IOIGroupView row(window);
    // Passing true stores the records reversed in IOIGroup while the collection passed in keeps
    // its order. Passing false keeps the order as given.
    row.setDetails(QStringLiteral("Reason"), records, true, 0);
    EXPECT_EQ(row.IOIGroup, (IOIGroupView::groupCollection{c, b, a}));
    EXPECT_EQ(records, (IOIGroupView::groupCollection{a, b, c}));
    row.setDetails(QStringLiteral("Reason"), records, false, 0);
    EXPECT_EQ(row.IOIGroup, records);

    // An empty group is kept, and the labels stay as they were.
    row.setDetails(records, 6);
    EXPECT_EQ(row.settingName().QLabel::text(), a->Title);
    EXPECT_EQ(row.settingStringValue().QLabel::text(), QStringLiteral("50%"));
    // IOIGroup is already replaced when the throw happens, so it is empty afterwards.
    EXPECT_THROW(row.setDetails(IOIGroupView::groupCollection{}, 3), std::invalid_argument);
    EXPECT_TRUE(row.IOIGroup.isEmpty());
    EXPECT_EQ(row.settingStringValue().QLabel::text(), QStringLiteral("50%"));

    struct Case {
        QString name;
        bool useEnd, hide;
        const char* secondHeader;
        double share;
    } cases[] = {
        {shChartScreenEvent::kIdentifierInstaWake().toUpper(), true, false, "Reason", 0.55},
        {QStringLiteral("Lid"), true, true, "Duration", 1.0},
        {QStringLiteral("Lid"), false, false, "Duration", 0.65},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.secondHeader);
        IOIGroupView group(window);
        group.setDetails(each.name, {a, b}, false, 0);
        group.useEndDateTime = each.useEnd;
        group.hideDuration = each.hide;
        // showOccurrences builds and shows a new popover, held through a QPointer so a deleted
        // popover reads as null.
        QPointer<IOIGroupViewer> popover = group.showOccurrences();
        ASSERT_TRUE(popover);
        EXPECT_EQ(popover->listTitle().QLabel::text(), each.name);
        EXPECT_EQ(popover->Listbox1().HeaderAt(1), QString::fromUtf8(each.secondHeader));
        EXPECT_DOUBLE_EQ(popover->firstColumnShare(), each.share);
        EXPECT_EQ(rowids(*popover), (QList<qint64>{a->rowid, b->rowid}));
        EXPECT_EQ(popover->documentWindow, window);
        ASSERT_TRUE(popover->NSPopoverHandle());
        EXPECT_EQ(popover->NSPopoverHandle()->behavior(), KLPopover::semitransient);
        if (each.share == 0.55)
            EXPECT_EQ(popover->displayTextAt(0, 1), QStringLiteral("EC.LidOpen"));
        // Listed by the end: the second sleep ended today.
        if (each.useEnd && each.share == 1.0)
            EXPECT_TRUE(popover->displayTextAt(1, 0).startsWith(QStringLiteral("Today at ")));
        // Listed by start, the second sleep began at 23:00 on the day before the present.
        if (!each.useEnd)
            EXPECT_TRUE(popover->displayTextAt(1, 0).startsWith(QStringLiteral("Yesterday at ")));
        if (each.share == 1.0)
            EXPECT_EQ(popover->Listbox1().columnWidth(1), 0);
        // Closed before being deleted.
        popover->closePopover();
        delete popover.data();
    }
    // Every click makes its own popover.
    IOIGroupView group(window);
    group.setDetails(QStringLiteral("Lid"), {a}, false, 0);
    QPointer<IOIGroupViewer> one = group.showOccurrences();
    QPointer<IOIGroupViewer> two = group.showOccurrences();
    EXPECT_TRUE(one && two && one != two);
    delete one.data();
    delete two.data();
}

TEST_F(GroupRowsTest, PopoverSortsSelectsAndCloses)
{
    std::vector<fw::Date> starts;
    for (int day = 10; day <= 15; ++day) {
        starts.emplace_back(2024, 6, day, 23, 0, 0);
        // Sleeps on six days, each starting at 23:00 and ending at (day - 6) o'clock the next
        // morning. Day 10 therefore lasts 5 hours and day 15 lasts 10, so later sleeps are longer.
        history.addSleep(starts.back(), fw::Date(2024, 6, day + 1, day - 6, 0, 0));
    }
    open();
    IOIGroupViewer::groupCollection records;
    for (const auto& start : starts)
        records << screenOffAt(start);
    for (const auto& record : records)
        ASSERT_TRUE(record);
    auto* popover = fw::Window::create<IOIGroupViewer>();
    // The history window is passed as the document window that row clicks select in.
    popover->listGroup(records, window);
    popover->showForControl(*calendar, KLPopover::minYEdge);
    QApplication::processEvents();
    KLListboxForAqua& list = popover->Listbox1();
    // The height follows the rules formula for six rows with the list's real header height.
    EXPECT_EQ(popover->height(), IOIGroupViewer::rules::popoverHeight(6, 25, list.HeaderHeight()));
    EXPECT_EQ(popover->recordCountLabel().QLabel::text(), QStringLiteral("6"));
    // Before any header click, rows keep the order of the records passed in.
    EXPECT_EQ(rowids(*popover).front(), records.front()->rowid);

    // Header clicks: the first on the dates sorts ascending, each further one reverses.
    clickHeader(*popover, 5);
    EXPECT_EQ(popover->sortDirection(0), 1);
    EXPECT_EQ(rowids(*popover).front(), records.front()->rowid);
    clickHeader(*popover, 5);
    EXPECT_EQ(rowids(*popover).front(), records.back()->rowid);
    // Durations (a day later, an hour longer) ascending; right of the last column is the dates.
    clickHeader(*popover, list.columnWidth(0) + 5);
    EXPECT_EQ(popover->sortColumn(), 1);
    EXPECT_EQ(rowids(*popover).front(), records.front()->rowid);
    // A point right of both columns maps back to the date column.
    clickHeader(*popover, list.columnWidth(0) + list.columnWidth(1) + 50);
    EXPECT_EQ(popover->sortColumn(), 0);

    // A click selects in the calendar while the sidebar stays; the flag is down again.
    popover->lastClick = 0;
    clickRow(*popover, 2);
    const qint64 picked = list.RowTagAt(2).toLongLong();
    ASSERT_TRUE(calendar->selectedItem());
    EXPECT_EQ(calendar->selectedItem()->rowid, picked);
    EXPECT_FALSE(window->fromOverviewPanel);
    EXPECT_FALSE(window->Infopanel1()->isVisible());
    // Below the last row: the list's selection goes, the calendar's stays.
    popover->lastClick = 0;
    // A press near the bottom of the viewport, below the six rows.
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, QPoint(10, list.viewport()->height() - 2));
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_EQ(calendar->selectedItem()->rowid, picked);
    // A double click with nothing selected keeps the popover open.
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, QPoint(10, list.viewport()->height() - 2));
    EXPECT_TRUE(popover->NSPopoverHandle() && popover->NSPopoverHandle()->isVisible());

    // Arrow keys move the selection, each row selecting its record.
    popover->lastClick = 0;
    clickRow(*popover, 0);
    // The Down arrow moves from row 0 to row 1, and the calendar follows with row 1's record.
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.ListIndex(), 1);
    EXPECT_EQ(calendar->selectedItem()->rowid, list.RowTagAt(1).toLongLong());

    // A header click between two row clicks keeps the timing: the second row click is a
    // double click, which closes and selects the first row's record as an ordinary selection.
    popover->lastClick = 0;
    clickRow(*popover, 4);
    const qint64 chosen = list.RowTagAt(4).toLongLong();
    // Re-sorting by duration can move the chosen record. The next click picks whichever of rows 0
    // and 1 does not hold it, and the double click still selects the chosen record.
    clickHeader(*popover, list.columnWidth(0) + 5);
    const int chosenRow = rowids(*popover).indexOf(chosen);
    clickRow(*popover, chosenRow == 0 ? 1 : 0);
    EXPECT_EQ(calendar->selectedItem()->rowid, chosen);
    EXPECT_FALSE(popover->NSPopoverHandle() && popover->NSPopoverHandle()->isVisible());
    // After the double click closes the popover, the info panel is shown.
    EXPECT_TRUE(window->Infopanel1()->isVisible());
}

TEST_F(GroupRowsTest, EscapeClosesAndAMissingRecordClearsTheCalendar)
{
    const fw::Date start(2024, 6, 14, 23, 0, 0);
    history.addSleep(start, fw::Date(2024, 6, 15, 7, 0, 0));
    open();
    // Rowid 123456 is not in the history, so the window cannot find this record.
    auto gone = std::make_shared<shChartGroup>(QStringLiteral("Insomnia"), fw::Date(2024, 6, 1),
                                               fw::Date(2024, 6, 1, 1), 123456, QString());
    calendar->setSelectedItem(screenOffAt(start));
    auto* popover = fw::Window::create<IOIGroupViewer>();
    popover->listGroup({gone}, window);
    popover->showForControl(*calendar, KLPopover::minYEdge);
    // Clicking a record that cannot be found clears the calendar's selection instead of keeping
    // the old one.
    clickRow(*popover, 0);
    EXPECT_FALSE(calendar->selectedItem());
    EXPECT_FALSE(window->fromOverviewPanel);
    // Escape in the list closes the popover.
    QTest::keyClick(&popover->Listbox1(), Qt::Key_Escape);
    EXPECT_FALSE(popover->NSPopoverHandle() && popover->NSPopoverHandle()->isVisible());
}

TEST_F(GroupRowsTest, WakeReasonRowListsExactlyItsWakes)
{
    // The reason contains a quote, a percent sign and underscores. The two other reasons are
    // prefixes of it, so listing only its own two in-period wakes requires an exact match.
    const QString hostile = QStringLiteral("O'Brien 100% _x_");
    const QString sleepA = history.addSleep(fw::Date(2024, 6, 14, 23, 0, 0), fw::Date(2024, 6, 15, 7, 0, 0));
    const QString sleepB = history.addSleep(fw::Date(2024, 6, 15, 23, 0, 0), fw::Date(2024, 6, 16, 7, 0, 0));
    history.addDarkWake(sleepA, fw::Date(2024, 6, 15, 1, 0, 0), fw::Date(2024, 6, 15, 1, 5, 0), hostile);
    history.addDarkWake(sleepA, fw::Date(2024, 6, 15, 2, 0, 0), fw::Date(2024, 6, 15, 2, 5, 0), QStringLiteral("O'Brien 100"));
    history.addDarkWake(sleepB, fw::Date(2024, 6, 16, 3, 0, 0), fw::Date(2024, 6, 16, 3, 1, 0), hostile);
    history.addDarkWake(sleepB, fw::Date(2024, 6, 16, 4, 0, 0), fw::Date(2024, 6, 16, 4, 1, 0), QStringLiteral("O'Brien 100%"));
    // Before the period: not listed.
    const QString old = history.addSleep(fw::Date(2024, 5, 1, 23, 0, 0), fw::Date(2024, 5, 2, 7, 0, 0));
    history.addDarkWake(old, fw::Date(2024, 5, 2, 1, 0, 0), fw::Date(2024, 5, 2, 1, 5, 0), hostile);
    open();

    struct Case {
        const char* name;
        QString session;
        QList<QString> starts;
    } cases[] = {
        {"whole period", QString(), {"Today at 3:00 AM", "Yesterday at 1:00 AM"}},
        {"one sleep", sleepA, {"Yesterday at 1:00 AM"}},
        {"a prefix with wildcards matches nothing", QStringLiteral("%"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        infoPanelWakeReasonView row(window);
        // A count of 2 for this reason; the other arguments are fixed across the cases.
        row.setDetails(hostile, 2, 5, 0);
        row.sessionID = c.session;
        QPointer<IOIGroupViewer> popover = row.showOccurrences();
        ASSERT_TRUE(popover);
        EXPECT_EQ(shown(*popover, 0), QStringList(c.starts));
        if (!c.starts.isEmpty())
            EXPECT_FALSE(popover->displayTextAt(0, 1).isEmpty());
        EXPECT_EQ(popover->listTitle().QLabel::text(), hostile);
        delete popover.data();
    }

    // A sleep's wake reason (entry type 2).
    EXPECT_EQ(infoPanelWakeReasonView::likePrefix(QStringLiteral("a%b_c\\")), QStringLiteral("a\\%b\\_c\\\\%"));
    // For entry type 2, the reason is compared with a bound parameter, so the SQL text does not
    // contain the reason itself.
    const auto sleepQuery = infoPanelWakeReasonView::occurrencesQuery(2, hostile, QString(), QStringLiteral("1 "), {});
    EXPECT_TRUE(sleepQuery.sql.contains(QStringLiteral("sleepSessions.wakeReason = ?")));
    EXPECT_FALSE(sleepQuery.sql.contains(hostile));
    // An unknown entry type such as 9 gives empty SQL.
    EXPECT_TRUE(infoPanelWakeReasonView::occurrencesQuery(9, hostile, QString(), QStringLiteral("1 "), {}).sql.isEmpty());

    // A failing query says so.
    fw::ScriptedDialogs dialogs;
    // A time-range clause naming a column that does not exist makes the query fail.
    // showOccurrences then answers null and raises exactly one dialog.
    calendar->overviewData->SQLSelectTimeRange = QStringLiteral("no_such_column = 1 ");
    infoPanelWakeReasonView row(window);
    row.setDetails(hostile, 2, 5, 0);
    EXPECT_EQ(row.showOccurrences(), nullptr);
    ASSERT_EQ(dialogs.requests().size(), 1U);

    // Outside a history window a click does nothing.
    auto* other = fw::Window::create<fw::Window>();
    infoPanelWakeReasonView loose(other);
    loose.setDetails(hostile, 2, 5, 0);
    EXPECT_EQ(loose.showOccurrences(), nullptr);
}

TEST_F(GroupRowsTest, CopyNameCopiesTheRawReason)
{
    open();
    infoPanelWakeReasonView row(window);
    row.setDetails(QStringLiteral("EC.LidOpen (smc.0x4)"), 1, 5, 0);
    // The tooltip carries the full raw reason, including the parenthesised part.
    EXPECT_EQ(row.toolTip().contains(QStringLiteral("smc.0x4")), true);
    QMenu menu;
    row.ConstructContextualMenu(menu);
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_EQ(menu.actions().front()->text(), QStringLiteral("Copy name"));
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // An action that is not the row's own leaves the clipboard untouched.
    QAction other(QStringLiteral("Other"));
    other.setData(QStringLiteral("other"));
    row.ContextualMenuAction(other);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    // The row's own Copy name action copies the raw reason text unchanged.
    row.ContextualMenuAction(*menu.actions().front());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("EC.LidOpen (smc.0x4)"));
}

TEST_F(GroupRowsTest, Screenshots)
{
    const QString sleep = history.addSleep(fw::Date(2024, 6, 14, 23, 0, 0), fw::Date(2024, 6, 15, 7, 0, 0));
    for (int hour = 0; hour < 5; ++hour)
        history.addDarkWake(sleep, fw::Date(2024, 6, 15, hour, 10, 0), fw::Date(2024, 6, 15, hour, 12 + hour, 0),
                            QStringLiteral("RTC & Alarm"));
    history.addDarkWake(sleep, fw::Date(2024, 6, 10, 1, 0, 0), fw::Date(2024, 6, 10, 1, 4, 0), QStringLiteral("RTC & Alarm"));
    open();
    // As at launch: the lists follow the appearance.
    HostListBoxHacker::hack();
    const QString folder = QStringLiteral(NOCTURO_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    for (const bool dark : {false, true}) {
        // The theme is toggled only when the window does not already match the pass.
        if (dark != KIV::isDark(*window))
            KIV::toggleTheme(*window);
        // A small holder stacks three rows 28 points apart, using the window's palette.
        fw::Window holder;
        holder.resize(300, 90);
        holder.setPalette(window->palette());
        auto* reason = new infoPanelWakeReasonView(&holder);
        reason->QWidget::setGeometry(2, 4, 296, 24);
        reason->setDetails(QStringLiteral("RTC & Alarm"), 3, 5, 4);
        // The rows alternate base and alternate-base backgrounds, as in a list.
        reason->setBackgroundColor(holder.palette().color(QPalette::Base));
        auto* group = new IOIGroupView(&holder);
        group->QWidget::setGeometry(2, 32, 296, 24);
        group->setDetails(QStringLiteral("A long screen wake reason that needs room"),
                          {screenOffAt(fw::Date(2024, 6, 14, 23, 0, 0))}, false, 0);
        group->setBackgroundColor(holder.palette().color(QPalette::AlternateBase));
        auto* count = new infoPanelWakeReasonView(&holder);
        count->QWidget::setGeometry(2, 60, 296, 24);
        count->setDetails(QStringLiteral("EC.LidOpen"), 1234, 5, 0);
        count->setBackgroundColor(holder.palette().color(QPalette::Base));
        EXPECT_TRUE(holder.grab().save(folder + QStringLiteral("/groupRows%1.png").arg(dark ? "Dark" : "Light")));

        // The popover is a window of its own: it takes the application's appearance.
        const QPalette before = QApplication::palette();
        if (dark)
            QApplication::setPalette(KIV::darkPalette());
        infoPanelWakeReasonView row(window);
        row.setDetails(QStringLiteral("RTC & Alarm"), 6, 5, 0);
        QPointer<IOIGroupViewer> popover = row.showOccurrences();
        ASSERT_TRUE(popover);
        // Reset so the row click counts as a single click and only selects row 1 for the shot.
        popover->lastClick = 0;
        clickRow(*popover, 1);
        QApplication::processEvents();
        ASSERT_TRUE(popover->NSPopoverHandle());
        EXPECT_TRUE(popover->NSPopoverHandle()->grab().save(
            folder + QStringLiteral("/groupRowsPopover%1.png").arg(dark ? "Dark" : "Light")));
        popover->closePopover();
        delete popover.data();
        // The application palette saved before the dark pass is restored after each pass.
        QApplication::setPalette(before);
    }
}

}
