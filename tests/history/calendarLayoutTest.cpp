/*
 * Tests the calendar's layout arithmetic with no window: day ranges and captions per locale, grid
 * geometry, item rectangles, per-column hit lists, caption placement, the today tab and zoom. A
 * subclass opens the protected layout helpers. The fixture fixes the time zone to UTC and scopes
 * the user defaults. It saves the ICU locale and resets the view's static flags before and after
 * each test, because those statics outlive any single test.
 */
#include "history/calendar/calendarViewLTR.h"

#include "bridge/Foundation.h"
#include "bridge/nsUserDefaults.h"
#include "fw/UserDefaults.h"
#include "support/StandardDefaultsScope.h"
#include "support/TimeZoneScope.h"
#include "tracking/items/shChartDarkWake.h"
#include "tracking/items/shChartGroup.h"
#include "tracking/items/shChartNote.h"
#include "tracking/items/shChartScreenEvent.h"
#include "tracking/items/ui/shChartLabel.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <cmath>
#include <memory>

namespace {

// Opens the layout's geometry pass to the tests, which run without the frame's controls.
class LayoutCalendar : public calendarViewLTR {
public:
    using calendarViewLTR::calendarViewLTR;
    using calendarViewLTR::layoutForGridSize;
    using calendarViewLTR::makeTab;
    using calendarViewLTR::zoomedVisibleTop;
};

// Seconds are always zero; hour and minute default to midnight.
fw::Date layoutAt(int year, int month, int day, int hour = 0, int minute = 0)
{
    return fw::Date(year, month, day, hour, minute, 0);
}

// Whole days counted from fw::Date's TotalSeconds. Any two times on the same UTC day give the same
// number, which is the unit of anchor.dayInTime.
double layoutDayNumber(const fw::Date& date) { return std::floor(date.TotalSeconds() / 86400); }

// A filled 36×24 icon gives a note that size; a note with a null image lays out at 20×20 instead.
QImage layoutNoteIcon()
{
    QImage icon(36, 24, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::red);
    return icon;
}

class CalendarLayout : public testing::Test {
protected:
    void SetUp() override
    {
        // The ICU default is saved before useLocale changes it, so TearDown can restore it.
        savedIcuLocale = icu::Locale::getDefault();
        useLocale("en_US");
        calendarViewLTR::setIsRollingView(false);
        calendarViewLTR::setShow14Days(false);
        calendarViewBase::setVerticalOrderNewestFirst(false);
    }
    void TearDown() override
    {
        calendarViewLTR::setIsRollingView(false);
        calendarViewLTR::setShow14Days(false);
        calendarViewBase::setVerticalOrderNewestFirst(false);
        QLocale::setDefault(QLocale::c());
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(savedIcuLocale, status);
        fw::Date::setNowProvider({});
    }

    // The week's first day comes from Qt's locale, the names of days and months from
    // ICU's, as they both do from the environment in the running program.
    static void useLocale(const char* name)
    {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(name), status);
        // ASSERT inside a void helper returns only from the helper; the calling test goes on.
        ASSERT_TRUE(U_SUCCESS(status));
    }

    // The calendar's fourteen days for a newest day, as the loader leaves them.
    void rangeEndingOn(const fw::Date& newest)
    {
        // The start is pushed to 23:59:59 of the newest day. recalibrateDayRange then derives
        // leftMostDay, the anchor, the week start and the captions from it.
        fw::Date start = newest;
        start.setHour(23);
        start.setMinute(59);
        start.setSecond(59);
        calendar.calendarStartDate = start;
        calendar.recalibrateDayRange();
    }

    // Declared before the calendar, so the zone and the defaults are in place when it is built and
    // still in place when it is destroyed.
    testsupport::TimeZoneScope zone{"UTC"};
    testsupport::StandardDefaultsScope userDefaults;
    icu::Locale savedIcuLocale;
    LayoutCalendar calendar{nullptr};
};

}  // namespace

// weekStart uses DayOfWeek numbering, 1 Sunday to 7 Saturday. Rolling shows the newest day and the
// 13 before it: 15 May gives 2 May, and 3 Jan 2025 gives 21 Dec 2024. Otherwise the range is the
// newest day's week and the one before it. For Monday weeks, Wednesday 15 May gives 6 May. For
// Saturday weeks, Saturday 18 May starts its own week, so it gives 11 May. weekColumns hold the
// columns where a week starts; rolling from Thursday 2 May, the Mondays fall in columns 4 and 11.
TEST_F(CalendarLayout, DayRangeForEachViewAndFirstWeekday)
{
    struct Case {
        const char* what;
        const char* locale;
        bool rolling;
        fw::Date newest;
        qint64 weekStart;
        const char* leftMostDay;
        std::vector<int> weekColumns;
    };
    const Case cases[] = {
        {"rolling, Monday weeks", "de_DE", true, layoutAt(2024, 5, 15), 2, "2024-05-02", {4, 11}},
        {"weeks from Monday, a Wednesday", "de_DE", false, layoutAt(2024, 5, 15), 2, "2024-05-06", {0, 7}},
        {"weeks from Monday, a Sunday", "de_DE", false, layoutAt(2024, 5, 19), 2, "2024-05-06", {0, 7}},
        {"weeks from Sunday, a Sunday", "en_US", false, layoutAt(2024, 5, 12), 1, "2024-05-05", {0, 7}},
        {"weeks from Sunday, a Saturday", "en_US", false, layoutAt(2024, 5, 18), 1, "2024-05-05", {0, 7}},
        {"weeks from Saturday, a Wednesday", "fa_IR", false, layoutAt(2024, 5, 15), 7, "2024-05-04", {0, 7}},
        {"weeks from Saturday, a Saturday", "fa_IR", false, layoutAt(2024, 5, 18), 7, "2024-05-11", {0, 7}},
        {"rolling across the year's end", "en_US", true, layoutAt(2025, 1, 3), 1, "2024-12-21", {1, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        useLocale(c.locale);
        calendarViewLTR::setIsRollingView(c.rolling);
        // Twice: the captions are rebuilt, not added to.
        rangeEndingOn(c.newest);
        rangeEndingOn(c.newest);
        EXPECT_EQ(calendar.weekStartsOnDay, c.weekStart);
        ASSERT_TRUE(calendar.leftMostDay);
        EXPECT_EQ(calendar.leftMostDay->SQLDate(), c.leftMostDay);
        EXPECT_EQ(calendar.leftMostDay->Hour(), 23) << "keeps the time of day of the newest day";
        EXPECT_EQ(calendar.anchor.dayInTime, layoutDayNumber(*calendar.leftMostDay));
        EXPECT_EQ(calendar.anchor.x, 0);

        ASSERT_EQ(calendar.columnLabels.size(), 14u);
        std::vector<int> weekColumns;
        for (const weekHeaderLabel& week : calendar.weekLabels) {
            weekColumns.push_back(week.dayIndex);
            EXPECT_GT(week.width, 0);
        }
        EXPECT_EQ(weekColumns, c.weekColumns);
        for (int i = 0; i < 14; ++i) {
            fw::Date day = *calendar.leftMostDay;
            day.setDay(day.Day() + i);
            // Saturday and Sunday are marked as weekend whatever day the locale starts its week
            // on.
            const bool weekend = day.DayOfWeek() == 1 || day.DayOfWeek() == 7;
            EXPECT_EQ(calendar.columnLabels[i]->weekendDay, weekend) << "column " << i;
        }
        // The newest day's own weekday caption is in its column.
        const auto newestColumn = static_cast<std::size_t>(layoutDayNumber(c.newest) - calendar.anchor.dayInTime);
        ASSERT_LT(newestColumn, 14u);
        EXPECT_EQ(calendar.columnLabels[newestColumn]->caption,
                  QLocale().dayName(c.newest.toQDateTime().date().dayOfWeek()));
    }
}

TEST_F(CalendarLayout, DayRangeCaptionsAndToday)
{
    // The clock is fixed on 20 June 09:00 UTC, well after the loaded fortnight.
    fw::Date::setNowProvider([] { return QDateTime(QDate(2024, 6, 20), QTime(9, 0), QTimeZone::utc()).toMSecsSinceEpoch(); });
    useLocale("en_US");
    rangeEndingOn(layoutAt(2024, 5, 15));
    // Ending on 15 May in en_US, the range starts on Sunday 5 May.
    EXPECT_EQ(calendar.columnLabels[0]->caption, "Sunday");
    EXPECT_EQ(calendar.columnLabels[0]->shortCaption, "Sun");
    // Today follows the clock, not the loaded period.
    EXPECT_EQ(calendar.todayDayInTime, layoutDayNumber(layoutAt(2024, 6, 20)));
    // Each segment title is a 7-day period starting at one of the two week starts, 5 and 12 May.
    // The second week caption uses the same text as the second segment.
    EXPECT_EQ(calendar.segmentTitles[0], calendar.formatDatePeriod(layoutAt(2024, 5, 5), 7));
    EXPECT_EQ(calendar.segmentTitles[1], calendar.formatDatePeriod(layoutAt(2024, 5, 12), 7));
    EXPECT_EQ(calendar.weekLabels.at(1).text, calendar.segmentTitles[1]);
    for (int i = 0; i < 2; ++i)
        EXPECT_GT(calendar.segmentWidths[i], 40);
}

TEST_F(CalendarLayout, PeriodCaptionFollowsTheLocale)
{
    struct Case {
        const char* appleLocale;
        const char* locale;
        fw::Date first;
        qint64 days;
        const char* expected;
    };
    // The caption is "first ~ last", with last = first + days − 1. So 30 December plus 6 days
    // gives 5 January 2025, and a single day repeats the same date.
    const Case cases[] = {
        {"en_US", "en_US", layoutAt(2024, 5, 6), 7, "May 6th, 2024 ~ May 12th, 2024"},
        {"en_GB", "en_GB", layoutAt(2024, 5, 6), 7, "6th May 2024 ~ 12th May 2024"},
        {"en_GB", "en_GB", layoutAt(2024, 12, 30), 7, "30th December 2024 ~ 5th January 2025"},
        {"en_GB", "en_GB", layoutAt(2024, 5, 1), 1, "1st May 2024 ~ 1st May 2024"},
        {"fr_FR", "fr_FR", layoutAt(2024, 5, 6), 7, "6 mai 2024 ~ 12 mai 2024"},
        {"", "de_DE", layoutAt(2024, 5, 6), 7, "6. Mai 2024 ~ 12. Mai 2024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        // The last case removes the AppleLocale key and still expects German text from the Qt and
        // ICU locale.
        if (*c.appleLocale)
            userDefaults.store->setString(QString::fromLatin1(c.appleLocale), QStringLiteral("AppleLocale"));
        else
            userDefaults.store->removeObjectForKey(QStringLiteral("AppleLocale"));
        useLocale(c.locale);
        EXPECT_EQ(calendar.formatDatePeriod(c.first, c.days), QString::fromUtf8(c.expected));
    }
}

TEST_F(CalendarLayout, GridGeometryAndAnchor)
{
    struct Case {
        const char* what;
        bool fourteen;
        bool earlierWeek;
        double width;
        double height;
        double dayWidth;
        double anchorX;
        double hourHeight;
    };
    // gridRect is always (0, 70, width, height − 75). dayWidth is width / dayCount: 1120/14 = 80
    // and 700/7 = 100. hourHeight is the grid height / 24: 600/24 = 25 and 480/24 = 20. With 7
    // days, the later week shifts the anchor one grid width left, to −700. With 14 days, the
    // anchor stays at 0 and the page flag is ignored.
    const Case cases[] = {
        {"14 days", true, false, 1120, 675, 80, 0, 25},
        {"14 days, the page flag ignored", true, true, 1120, 675, 80, 0, 25},
        {"7 days, later week", false, false, 700, 555, 100, -700, 20},
        {"7 days, earlier week", false, true, 700, 555, 100, 0, 20},
    };
    // The range is set once; the loop changes only the flags and the size.
    rangeEndingOn(layoutAt(2024, 5, 15));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calendarViewLTR::setShow14Days(c.fourteen);
        calendar.prevWeekSelected = c.earlierWeek;
        calendar.layoutForGridSize(c.width, c.height);
        EXPECT_EQ(calendar.gridRect, QRectF(0, 70, c.width, c.height - 75));
        EXPECT_EQ(calendar.dayCount, c.fourteen ? 14 : 7);
        EXPECT_DOUBLE_EQ(calendar.dayWidth, c.dayWidth);
        EXPECT_DOUBLE_EQ(calendar.anchor.x, c.anchorX);
        EXPECT_DOUBLE_EQ(calendar.hourHeight, c.hourHeight);
        EXPECT_DOUBLE_EQ(calendar.gridRectVerticalScale, (c.height - 75) / 86400);
        ASSERT_TRUE(calendar.tabPath);
        // The today tab is exactly one day wide.
        EXPECT_DOUBLE_EQ(calendar.tabPath->boundingRect().right(), c.dayWidth);
    }
}

TEST_F(CalendarLayout, ItemRectanglesAndColumnLookups)
{
    rangeEndingOn(layoutAt(2024, 5, 15));  // 5 to 18 May
    // Day 8 of the fourteen (13 May) at noon: a note on a dark wake, inside an item of
    // interest, inside a sleep; the sleep runs over three days from 12 May.
    auto note = std::make_shared<shChartNote>("note", layoutAt(2024, 5, 13, 12), 1, 13, layoutNoteIcon());
    // A note at midnight on the first day, with no icon.
    auto bare = std::make_shared<shChartNote>("bare", layoutAt(2024, 5, 5, 0), 2, 13, QImage());
    auto darkWake = std::make_shared<shChartDarkWake>("dark wake", layoutAt(2024, 5, 13, 11, 50),
                                                      layoutAt(2024, 5, 13, 12, 10), 3, QString(), nullptr);
    auto interest = std::make_shared<shChartItemOfInterest>("problem", layoutAt(2024, 5, 13, 11),
                                                            layoutAt(2024, 5, 13, 13), 4, QString());
    auto sleep = std::make_shared<shChartScreenEvent>("sleep", layoutAt(2024, 5, 12, 8),
                                                      layoutAt(2024, 5, 14, 9), 5, QString());
    // Zero duration, on 6 May, which is column 1 of the earlier week.
    auto instant = std::make_shared<shChartScreenEvent>("instant", layoutAt(2024, 5, 6, 6),
                                                        layoutAt(2024, 5, 6, 6), 6, QString());
    calendar.notes = {bare, note};
    calendar.darkWakes = {darkWake};
    calendar.itemsOfInterest = {interest};
    calendar.screenOff = {instant, sleep};

    struct Case {
        const char* what;
        bool earlierWeek;
        bool newestFirst;
        double noteY;
        double sleepFirstPieceY;
        std::vector<int> columnsWithSleep;
        std::vector<int> columnsWithInstant;
    };
    // 7 days, grid 700 × 675: dayWidth 100, gridRect (0, 70, 700, 600), 25 per hour.
    const Case cases[] = {
        {"later week, oldest first", false, false, 70 + 300 - 12, 70 + 200, {0, 1, 2}, {}},
        {"earlier week, oldest first", true, false, 70 + 300 - 12, 70 + 200, {7, 8, 9}, {1}},
        {"later week, newest first", false, true, 70 + 600 - 300 - 12, 70 + 600 - 600, {0, 1, 2}, {}},
    };
    // Noon is 12 × 25 = 300 below the grid's top at 70. The 24-high icon is centred there, so Y is
    // 358. Newest first counts from the bottom instead: 70 + 600 − 300 − 12. The sleep's first
    // piece runs from 08:00 to midnight, 16 × 25 = 400 high. It starts at 70 + 200, or at 70 when
    // the order is flipped.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calendar.prevWeekSelected = c.earlierWeek;
        calendarViewBase::setVerticalOrderNewestFirst(c.newestFirst);
        calendar.layoutForGridSize(700, 675);

        // Day index i sits at the anchor plus i·100. The later week puts the anchor at −700, so 13
        // May, index 8, lands at x 100.
        const double firstX = c.earlierWeek ? 0 : -700;
        EXPECT_DOUBLE_EQ(note->X, firstX + 8 * 100);
        EXPECT_DOUBLE_EQ(note->Y, c.noteY);
        EXPECT_EQ(QSizeF(note->width, note->height), QSizeF(36, 24));
        EXPECT_EQ(QSizeF(bare->width, bare->height), QSizeF(20, 20));
        // A note at midnight is centred on the grid's top, or on its bottom newest first.
        EXPECT_DOUBLE_EQ(bare->Y + 10, c.newestFirst ? 670 : 70);

        // 12 May 08:00 to 14 May 09:00 crosses two midnights, so it is cut into three pieces on
        // days 7, 8 and 9. The middle day's piece is a full column wide.
        ASSERT_EQ(sleep->rects.size(), 3u);
        EXPECT_DOUBLE_EQ(sleep->rects[0].X, firstX + 7 * 100);
        EXPECT_DOUBLE_EQ(sleep->rects[0].Y, c.sleepFirstPieceY);
        EXPECT_DOUBLE_EQ(sleep->rects[0].height, 16 * 25);
        EXPECT_DOUBLE_EQ(sleep->rects[2].width, 100);
        EXPECT_DOUBLE_EQ(instant->rects.at(0).height, 1) << "a piece of no duration is one point high";

        // The fourteen lookups follow on-screen x / dayWidth from x 0, not day indexes. In the
        // later week, days 7–9 sit at x 0–300, giving columns 0–2. In the earlier week they sit at
        // 700–1000, giving columns 7–9. The instant at x −600 falls in no column.
        ASSERT_EQ(calendar.columnLookups.size(), 14u);
        std::vector<int> withSleep, withInstant;
        for (int column = 0; column < 14; ++column) {
            for (const auto& item : calendar.columnLookups[column]) {
                if (item == sleep)
                    withSleep.push_back(column);
                if (item == instant)
                    withInstant.push_back(column);
            }
        }
        EXPECT_EQ(withSleep, c.columnsWithSleep);
        EXPECT_EQ(withInstant, c.columnsWithInstant);

        // The note's column holds, in hit-test order, note, dark wake, item of interest
        // and the sleep's piece of that day.
        const int noteColumn = c.earlierWeek ? 8 : 1;
        const std::vector<std::shared_ptr<shchartItem>> expected = {note, darkWake, interest, sleep};
        EXPECT_EQ(calendar.columnLookups[noteColumn], expected);
        // Four items overlap at this point, and the note, first in the list, is the one found.
        EXPECT_EQ(calendar.findTimedItemAt(note->X + 10, note->Y + 10), note);
    }
}

TEST_F(CalendarLayout, ColumnCaptionsCentreTheirCaptionOrTheShortOne)
{
    useLocale("en_US");
    calendarViewLTR::setShow14Days(true);
    rangeEndingOn(layoutAt(2024, 5, 15));
    // 1120/14 = 80 keeps the full caption. 1119/14 is just under 80, so it switches to the short
    // caption. Either way the caption is centred in its column.
    for (const double width : {1120.0, 1119.0}) {
        SCOPED_TRACE(width);
        calendar.layoutForGridSize(width, 675);
        const double dayWidth = width / 14;
        for (std::size_t i = 0; i < calendar.columnLabels.size(); ++i) {
            const auto& label = *calendar.columnLabels[i];
            const double shown = dayWidth < 80 ? label.shortCaptionWidth : label.captionWidth;
            EXPECT_DOUBLE_EQ(label.x, i * dayWidth + (dayWidth - shown) / 2) << "column " << i;
        }
    }
}

TEST_F(CalendarLayout, WeekCaptionsStayPinnedLeftUntilTheNextWeekPushesThem)
{
    calendarViewLTR::setShow14Days(false);
    // Two captions of width 150 starting on day indexes 1 and 8. In the earlier week they land at
    // 100 and 800.
    calendar.weekLabels = {{"first", 1, 0, 150}, {"second", 8, 0, 150}};
    struct Case {
        const char* what;
        bool earlierWeek;
        double width;
        double firstX;
        double secondX;
    };
    const Case cases[] = {
        // Later week, 700 wide: second at 100; first at −600 is pinned at 0 − no room
        // (100 − 180 < 0), so pushed to −80.
        {"later week, next caption close", false, 700, 100 - 180, 100},
        // 2100 wide: second at 300, room for the first at 0.
        {"later week, room at the left edge", false, 2100, 0, 300},
        {"earlier week", true, 700, 100, 800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calendar.prevWeekSelected = c.earlierWeek;
        calendar.layoutForGridSize(c.width, 600);
        EXPECT_DOUBLE_EQ(calendar.weekLabels[0].x, c.firstX);
        EXPECT_DOUBLE_EQ(calendar.weekLabels[1].x, c.secondX);
    }
    // A last caption left of the grid has no caption to its right: −(width + 30).
    calendar.weekLabels = {{"only", 0, 0, 150}};
    calendar.prevWeekSelected = false;
    calendar.layoutForGridSize(700, 600);
    EXPECT_DOUBLE_EQ(calendar.weekLabels[0].x, -180);
}

// Layout copies the selected item's highlight path. With no selection, it leaves any earlier path
// as it was.
TEST_F(CalendarLayout, SelectionOutlineFollowsTheSelectedItemOnly)
{
    rangeEndingOn(layoutAt(2024, 5, 15));
    auto note = std::make_shared<shChartNote>("note", layoutAt(2024, 5, 13, 12), 1, 13, layoutNoteIcon());
    calendar.notes = {note};
    calendar.setSelectedItem(note);
    calendar.layoutForGridSize(700, 675);
    ASSERT_TRUE(calendar.selectedItemHighlightPath);
    EXPECT_EQ(*calendar.selectedItemHighlightPath, note->highlightPath());

    QPainterPath earlier;
    earlier.addRect(1, 2, 3, 4);
    calendar.setSelectedItem(nullptr);
    calendar.selectedItemHighlightPath = earlier;
    calendar.layoutForGridSize(700, 675);
    EXPECT_EQ(calendar.selectedItemHighlightPath, earlier);
}

// With width and height 0, every computed coordinate must still be finite, and no item may be
// registered in any column.
TEST_F(CalendarLayout, ZeroSizeGridGivesFiniteRectangles)
{
    rangeEndingOn(layoutAt(2024, 5, 15));
    auto note = std::make_shared<shChartNote>("note", layoutAt(2024, 5, 13, 12), 1, 13, layoutNoteIcon());
    auto sleep = std::make_shared<shChartScreenEvent>("sleep", layoutAt(2024, 5, 12, 8),
                                                      layoutAt(2024, 5, 14, 9), 5, QString());
    calendar.notes = {note};
    calendar.screenOff = {sleep};
    for (const bool fourteen : {false, true}) {
        calendarViewLTR::setShow14Days(fourteen);
        calendar.layoutForGridSize(0, 0);
        for (const double v : {note->X, note->Y, note->width, note->height, calendar.dayWidth, calendar.hourHeight,
                               calendar.anchor.x})
            EXPECT_TRUE(std::isfinite(v));
        for (const auto& piece : sleep->rects)
            for (const double v : {piece.X, piece.Y, piece.width, piece.height})
                EXPECT_TRUE(std::isfinite(v));
        for (const auto& label : calendar.columnLabels)
            EXPECT_TRUE(std::isfinite(label->x));
        for (const auto& label : calendar.weekLabels)
            EXPECT_TRUE(std::isfinite(label.x));
        for (const auto& lookup : calendar.columnLookups)
            EXPECT_TRUE(lookup.empty());
    }
    EXPECT_TRUE(std::isfinite(LayoutCalendar::zoomedVisibleTop(0, 0, 0, 0)));
}

TEST_F(CalendarLayout, EmptyListsGiveFourteenEmptyLookups)
{
    // Three stale lookups are left over; layout must replace them with fourteen empty lists even
    // with no range and no items loaded.
    calendar.columnLookups.assign(3, {std::make_shared<shChartNote>("old", layoutAt(2024, 5, 1), 1, 13, QImage())});
    calendar.layoutForGridSize(700, 675);
    ASSERT_EQ(calendar.columnLookups.size(), 14u);
    for (const auto& lookup : calendar.columnLookups)
        EXPECT_TRUE(lookup.empty());
}

TEST_F(CalendarLayout, TodayTabOutline)
{
    // Open along the left edge, one point inside it; rounded top corners, square bottom.
    const QPainterPath tab = LayoutCalendar::makeTab(0, 0, 100, 25, 5);
    ASSERT_EQ(tab.elementCount(), 10);  // each quadratic curve is kept as a cubic one
    struct Case {
        int element;
        QPointF point;
    };
    // The path starts one point right of x, at the corner depth 5 below the top. It curves to (6,
    // 0) and runs along the top to 95. It curves down to (100, 5), then runs straight to the
    // bottom right and back left to x + 1. The second call shows the same shape moved by (10, 20).
    const Case cases[] = {{0, {1, 5}}, {3, {6, 0}}, {4, {95, 0}}, {7, {100, 5}}, {8, {100, 25}}, {9, {1, 25}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        EXPECT_EQ(QPointF(tab.elementAt(c.element)), c.point);
    }
    EXPECT_EQ(tab.boundingRect(), QRectF(1, 0, 99, 25));
    EXPECT_EQ(LayoutCalendar::makeTab(10, 20, 50, 25, 5).boundingRect(), QRectF(11, 20, 49, 25));
}

TEST_F(CalendarLayout, ZoomKeepsTheVisibleCentreFraction)
{
    struct Case {
        double top, height, oldHeight, newHeight, expectedTop;
    };
    // The visible centre keeps its fraction of the grid's height. 150 + 100 = 250 is 25 % of 1000,
    // which becomes 500 in 2000, so the top is 400. In the zoom-out case, 1900 + 100 = 2000 is
    // half of 4000, which becomes 1000 in 2000, so the top is 900.
    const Case cases[] = {
        // Centre at 25 % of a 1000-high grid; doubled, the centre is at 500.
        {150, 200, 1000, 2000, 400},
        // Zoom out.
        {1900, 200, 4000, 2000, 900},
        // Same height: nothing moves.
        {300, 200, 1000, 1000, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expectedTop);
        const double top = LayoutCalendar::zoomedVisibleTop(c.top, c.height, c.oldHeight, c.newHeight);
        EXPECT_DOUBLE_EQ(top, c.expectedTop);
        EXPECT_DOUBLE_EQ((top + c.height / 2) / c.newHeight, (c.top + c.height / 2) / c.oldHeight);
    }
}
