/*
 * Lays out the calendar grid. recalibrateDayRange fixes a fourteen-day period, its anchor and its
 * captions; layoutForGridSize then turns each note's and group piece's day and time of day into
 * grid coordinates, filling a per-column lookup of items as it goes. When seven days show, the
 * fourteen columns span twice the grid's width and anchor.x shifts them so only the chosen week
 * lands on the canvas. updateLayout runs that layout at the grid's current size, and zooming,
 * view-mode changes and scrolling to an item build on the coordinates it leaves.
 */
#include "history/calendar/calendarViewLTR.h"

#include "bridge/AppKitFunctions.h"
#include "bridge/Foundation.h"
#include "bridge/KLDateFormatter.h"
#include "bridge/nsUserDefaults.h"
#include "controls/integration/NSScrollView.h"
#include "fw/ui/Graphics.h"
#include "fw/ui/Picture.h"
#include "fw/ui/SegmentedButton.h"
#include "kit/KIVSystem.h"
#include "tracking/items/shChartGroup.h"
#include "tracking/items/shChartNote.h"
#include "tracking/items/ui/shChartLabel.h"


#include <QLocale>
#include <QScrollArea>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

constexpr double kSecondsPerDay = 86400;
constexpr std::size_t kLookupColumns = 14;

// The part of the document the scroll view shows, in the document's own top-down
// coordinates (what the native scroll view calls its document's visible rectangle).
QRectF layoutVisibleDocumentRect(NSScrollView& host, const QWidget& document)
{
    QScrollArea* area = host.NSScrollViewHandle();
    if (!area)
        return {};
    const QWidget* viewport = area->viewport();
    // Mapping the viewport's origin through global coordinates gives how far the document is
    // scrolled; clipping to the document keeps the rectangle inside it.
    const QPoint topLeft = document.mapFromGlobal(viewport->mapToGlobal(QPoint(0, 0)));
    return QRectF(topLeft, viewport->size()).intersected(QRectF(QPointF(0, 0), document.size()));
}

// Adds item to the lookup of the column its rectangle's left edge lands in. Columns left
// of the grid (the hidden earlier week) and beyond the fourteen days get no entry.
void layoutAddToColumn(std::vector<std::vector<std::shared_ptr<shchartItem>>>& lookups, double x, double dayWidth,
                       const std::shared_ptr<shchartItem>& item)
{
    if (!(dayWidth > 0))
        return;
    // The left edge is rounded to the nearest day: with dayWidth 100, an x of 299.6 goes to column
    // 3, while an x of -700 from the hidden week gives -7 and is dropped.
    const double column = std::round(x / dayWidth);
    if (column >= 0 && column < static_cast<double>(lookups.size()))
        lookups[static_cast<std::size_t>(column)].push_back(item);
}

ns::UserDefaults& layoutStandardDefaults()
{
    return Foundation::NSUserDefaults_standard ? *Foundation::NSUserDefaults_standard
                                               : *ns::UserDefaults::standardUserDefaults();
}

}  // namespace

void calendarViewLTR::updateLayout()
{
    fw::Canvas& grid = *calendarGrid();
    const double width = grid.Width();
    layoutForGridSize(width, grid.Height());
    fw::SegmentedButton& switcher = *pageSwitcher();
    // Fourteen days put both weeks on the grid, so there is nothing to page between.
    switcher.setVisible(dayCount != 14);
    grid.update();
    NSScrollView1()->updateControlLcation();
    // Centred over the grid; its top stays where it is.
    switcher.setLeft(static_cast<int>((width - switcher.Width()) / 2 + grid.Left()));
}

void calendarViewLTR::layoutForGridSize(double width, double height)
{
    gridRect = QRectF(0, 70, width, height - 75);
    const double gridTop = gridRect->top();
    const double gridHeight = gridRect->height();

    anchor.x = 0;
    dayCount = show14Days() ? 14 : 7;
    // Showing the second week pushes the first one a full grid width to the left, off the canvas;
    // with prevWeekSelected the first week stays at x 0.
    if (dayCount == 7 && !prevWeekSelected)
        anchor.x = -width;

    dayWidth = width / static_cast<double>(dayCount);
    hourHeight = gridHeight / 24;
    // Points per second of the day: a 960-high grid gives hourHeight 40 and 960 / 86400 per
    // second, so in oldest-first order 6 am lies 240 below the grid's top.
    gridRectVerticalScale = gridHeight / kSecondsPerDay;
    const double scale = gridRectVerticalScale;
    const bool newestFirst = verticalOrderNewestFirst();

    double edge = anchor.x;
    // Below 80 points per day the short captions are centred instead.
    const bool shortCaptions = dayWidth < 80;
    for (const auto& label : columnLabels) {
        label->x = (dayWidth - (shortCaptions ? label->shortCaptionWidth : label->captionWidth)) / 2 + edge;
        edge += dayWidth;
    }

    // From the right: a week that began left of the grid keeps its caption at the left
    // edge until the next week's caption comes close, then gives way ahead of it.
    double captionToTheRight = 0;
    for (auto label = weekLabels.rbegin(); label != weekLabels.rend(); ++label) {
        double x = label->dayIndex * dayWidth + anchor.x;
        // Example: if the next caption to the right sits at 120 and this one is 100 wide, it goes
        // to min(0, 120 - 130) = -10, partly off the canvas; with the next one at 500 it stays
        // pinned at 0.
        if (x < 0)
            x = std::min(0.0, captionToTheRight - (label->width + 30));
        label->x = x;
        captionToTheRight = x;
    }

    // Cleared rather than replaced, so that a relayout reuses the lists' storage.
    columnLookups.resize(kLookupColumns);
    for (auto& lookup : columnLookups)
        lookup.clear();

    for (const auto& note : notes) {
        // Whole days since the period's first day, times the day width, offset by the anchor.
        note->X = anchor.x + (note->dayInTime - anchor.dayInTime) * dayWidth;
        const bool hasIcon = !note->icon.isNull();
        note->height = hasIcon ? 24 : 20;
        note->width = hasIcon ? 36 : 20;
        const double offset = note->secondsFromMidnight * scale;
        // The note is centred on its time. In newest-first order time counts up from the grid's
        // bottom, so a 20-high note whose offset is 240 points lands at gridTop + gridHeight -
        // 250.
        note->Y = (newestFirst ? gridTop + gridHeight - offset : gridTop + offset) - note->height / 2;
        layoutAddToColumn(columnLookups, note->X, dayWidth, note);
    }

    for (const auto* groups : {&darkWakes, &itemsOfInterest, &screenOff}) {
        for (const auto& group : *groups) {
            for (shChartGroupRect& piece : group->rects) {
                piece.X = anchor.x + (piece.dayInTime - anchor.dayInTime) * dayWidth;
                // At least one point high, so that a very short span still gets a drawable height.
                piece.height = std::max(piece.duration * scale, 1.0);
                const double offset = piece.secondsFromMidnight * scale;
                // Newest first, the piece's top is measured from the bottom past its height, so
                // the piece ends exactly at the point of its start time.
                piece.Y = newestFirst ? gridTop + gridHeight - (piece.height + offset) : gridTop + offset;
                piece.width = dayWidth;
                // Each piece files the whole group, so a group spread over several days can be
                // found from each of those columns.
                layoutAddToColumn(columnLookups, piece.X, dayWidth, group);
            }
        }
    }

    // Recomputed because the positions above have just changed.
    if (const auto selected = selectedItem())
        selectedItemHighlightPath = selected->highlightPath();

    tabPath = makeTab(0, 0, dayWidth, 25, 5);
}

double calendarViewLTR::zoomedVisibleTop(double visibleTop, double visibleHeight, double oldHeight, double newHeight)
{
    // A grid of no height has no fraction to keep: start at its top.
    const double ratio = oldHeight > 0 ? (visibleTop + visibleHeight / 2) / oldHeight : 0;
    return newHeight * ratio - visibleHeight / 2;
}

void calendarViewLTR::zoomChart(double factor)
{
    NSScrollView& host = *NSScrollView1();
    fw::Canvas& grid = *calendarGrid();
    // Read before resizing, since afterwards the old proportions are gone.
    const QRectF visible = layoutVisibleDocumentRect(host, grid);
    const double oldHeight = grid.Height();

    grid.setHeight(static_cast<int>((Height() - 15) * factor));
    headerColumn()->setHeight(static_cast<int>((Height() - 10) * factor));
    chartScale = factor;
    updateLayout();
    headerColumn()->update();

    // The host takes the rectangle top-down, as the grid's widget counts.
    const double top = zoomedVisibleTop(visible.y(), visible.height(), oldHeight, grid.Height());
    host.scrollRectToVisibleNSRect(Foundation::NSMakeRect(visible.x(), top, visible.width(), visible.height()));
}

void calendarViewLTR::scrollToItem(const std::shared_ptr<shChartTimedItem>& item)
{
    if (!item)
        throw std::invalid_argument("calendarViewLTR.scrollToItem needs an item");
    QRectF r;
    if (const auto* group = dynamic_cast<const shChartGroup*>(item.get())) {
        // A group is located by its first piece; at() throws std::out_of_range for a group with no
        // pieces.
        const shChartGroupRect& first = group->rects.at(0);
        r = QRectF(first.X, first.Y, first.width, first.height);
    } else if (const auto* note = dynamic_cast<const shChartNote*>(item.get())) {
        r = QRectF(note->X, note->Y, note->width, note->height);
    }
    NSScrollView& host = *NSScrollView1();
    const QRectF visible = layoutVisibleDocumentRect(host, *calendarGrid());
    const QPointF centre = r.center();
    host.scrollRectToVisible(centre.x() - visible.width() / 2, centre.y() - visible.height() / 2, visible.width(),
                             visible.height());
}

void calendarViewLTR::viewModeChanged()
{
    // The day range comes first, because the layout positions everything from the anchor and the
    // labels that it sets.
    recalibrateDayRange();
    updateLayout();
    headerColumn()->update();
    update();
}

QString calendarViewLTR::formatDatePeriod(const fw::Date& start, qint64 days) const
{
    fw::Date last = start;
    // The last day is days - 1 days after the start, so a 7-day period starting on the 3rd ends on
    // the 9th.
    last.setTotalSeconds(start.TotalSeconds() + (static_cast<double>(days) * kSecondsPerDay - kSecondsPerDay));
    // Only the first two letters of the locale setting decide, so every English locale counts.
    const bool english =
        layoutStandardDefaults().stringForKey(QStringLiteral("AppleLocale")).left(2).compare(u"en", Qt::CaseInsensitive) ==
        0;
    const auto formatter = KLDateFormatter::createWithFormatString(QStringLiteral("d MMMM yyyy"), english, true);
    return formatter->dateToString(start) + QStringLiteral(" ~ ") + formatter->dateToString(last);
}

void calendarViewLTR::invalidateItem(shchartItem& item)
{
    fw::Canvas& grid = *calendarGrid();
    if (auto* group = dynamic_cast<shChartGroup*>(&item)) {
        // Each piece is repainted with 10 points of margin on every side, leaving the space
        // between pieces untouched.
        for (const shChartGroupRect& piece : group->rects)
            grid.update(QRectF(piece.X - 10, piece.Y - 10, piece.width + 20, piece.height + 20).toAlignedRect());
    } else if (auto* note = dynamic_cast<shChartNote*>(&item)) {
        // The frame reaches 9 points below the icon; the grid's widget counts top-down
        // like the layout, so the frame needs no conversion.
        const Foundation::NSRect frame = note->frameRect();
        grid.update(QRectF(frame.origin.x, frame.origin.y, frame.size.width, frame.size.height).toAlignedRect());
    }
}

QPainterPath calendarViewLTR::makeTab(double x, double y, double width, double height, double radius)
{
    const double left = x + 1;
    const double right = x + width;
    const double bottom = y + height;
    // Rounded top corners from quadratic curves and a square bottom, with the left edge inset by
    // one; the path ends at the bottom-left, and a fill closes it back up the left side.
    QPainterPath path(QPointF(left, y + radius));
    path.quadTo(left, y, left + radius, y);
    path.lineTo(right - radius, y);
    path.quadTo(right, y, right, y + radius);
    path.lineTo(right, bottom);
    path.lineTo(left, bottom);
    return path;
}

void calendarViewLTR::recalibrateDayRange()
{
    if (!calendarStartDate)
        throw std::logic_error("calendarViewLTR.recalibrateDayRange needs the period");
    // Qt counts Monday as 1; the calendar counts Sunday as 1.
    weekStartsOnDay = QLocale().firstDayOfWeek() % 7 + 1;
    fw::Date first = *calendarStartDate;
    if (isRollingView()) {
        first.setDay(first.Day() - 13);
    } else {
        const int shift = first.DayOfWeek() - static_cast<int>(weekStartsOnDay);
        // Outside the rolling view the period starts on the first day of the week before the start
        // date's week. After the conversion above, Qt's Monday 1 becomes 2 and its Sunday 7
        // becomes 1. With weeks from Monday, a Wednesday (4) gives shift 2 and goes back 9 days; a
        // Sunday (1) gives shift -1 and goes back 13, to the Monday before its own week's.
        first.setDay(first.Day() - (shift >= 0 ? shift + 7 : shift + 14));
    }
    leftMostDay = first;
    KIV::log(QStringLiteral("calendarViewLTR.recalibrateDayRange ") + first.AbbreviatedDate());
    // The anchor counts the first day in whole days, the same unit as each item's dayInTime.
    anchor = {std::floor(first.TotalSeconds() / kSecondsPerDay), 0};

    fw::Date day = first;
    // day is reused: first as the second week's start for its segment title, then as each column's
    // date.
    day.setTotalSeconds(first.TotalSeconds() + 7 * kSecondsPerDay);

    // A small static picture kept across calls, used only to measure text widths.
    static fw::Picture measuringPicture(10, 10);
    fw::Graphics& g = measuringPicture.graphics();
    g.setTextFont(QStringLiteral("System"));
    g.setTextSize(0);
    g.setBold(false);
    segmentTitles[0] = formatDatePeriod(first, 7);
    segmentTitles[1] = formatDatePeriod(day, 7);
    for (int i = 0; i < 2; ++i)
        segmentWidths[i] = static_cast<qint64>(g.TextWidth(segmentTitles[i]) + 40);
    fw::SegmentedButton& switcher = *pageSwitcher();
    for (int i = 0; i < 2; ++i) {
        fw::SegmentedButton::Segment segment = switcher.SegmentAt(i);
        segment.caption = segmentTitles[i];
        segment.width = static_cast<int>(segmentWidths[i]);
        switcher.SetSegment(i, segment);
    }
    switcher.ResizeSegmentsToFit();

    columnLabels.clear();
    weekLabels.clear();
    todayDayInTime = std::floor(fw::Date().TotalSeconds() / kSecondsPerDay);

    // The font's name does not carry its weight on this desktop, so bold is set apart.
    g.setTextFont(AppKit::NSFont_systemFontName(QStringLiteral("NSFontWeightBold"), 15, false));
    g.setTextSize(15);
    g.setBold(true);
    const auto weekdayFormatter = KLDateFormatter::createWithFormatString(QStringLiteral("EEEE"), true, false);
    const QString columnFont = AppKit::NSFont_systemFontName(QStringLiteral("NSFontWeightLight"), 13, false);

    for (int i = 0; i < 14; ++i) {
        day.setTotalSeconds(first.TotalSeconds() + i * kSecondsPerDay);
        auto label = std::make_shared<shChartColumnLabel>(weekdayFormatter->dateToString(day), columnFont, 13);
        const int weekday = day.DayOfWeek();
        // DayOfWeek counts Sunday as 1, so 1 and 7 are the weekend.
        label->weekendDay = weekday == 1 || weekday == 7;
        columnLabels.push_back(std::move(label));
        // A week caption starts at each column that begins a week: columns 0 and 7 outside the
        // rolling view, and wherever the locale's first day falls within it.
        if (weekday == weekStartsOnDay) {
            weekHeaderLabel week;
            week.text = formatDatePeriod(day, 7);
            week.dayIndex = static_cast<quint8>(i);
            week.width = g.TextWidth(week.text);
            weekLabels.push_back(std::move(week));
        }
    }
}
