/*
 * Builds a chart span and cuts it into day pieces when it is made. The pieces, once the calendar's
 * layout has set their positions, answer hit tests, give the highlight outline and help form the
 * tooltip.
 */
#include "tracking/items/shChartGroup.h"

#include "bridge/Foundation.h"
#include "kit/KIVRelativeDates.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSecondsPerDay = 86400;

}  // namespace

// Gives the abbreviated date, " at " and the long time, as used for the tooltip's From and Until
// lines.
QString chartDisplayDateTime(const fw::Date& date)
{
    return KIV::abbreviatedDateShortened(date) + QStringLiteral(" at ") + date.LongTime();
}

// The day pieces are cut here only, so a later change of startDate or endDate does not recut them.
shChartGroup::shChartGroup(const QString& title, const fw::Date& start, const fw::Date& end, qint64 rowid,
                           const QString& overview)
{
    startDate = start;
    endDate = end;
    this->rowid = rowid;
    Title = title;
    status = 1;
    this->overview = overview;
    rects = cutIntoDays(start, end);
}

// A span from 22:00 lasting 5 hours gives 79200 s from midnight and 7200 s left in the day. It
// yields (day, 79200, 7200) and then (day + 1, 0, 10800). A span that fits in the day, including a
// zero or negative one, gives a single piece of that length.
std::vector<shChartGroupRect> shChartGroup::cutIntoDays(const fw::Date& start, const fw::Date& end)
{
    std::vector<shChartGroupRect> pieces;
    const double total = end.TotalSeconds() - start.TotalSeconds();
    const double fromMidnight = start.Hour() * 3600 + start.Minute() * 60 + start.Second();
    const double restOfDay = kSecondsPerDay - fromMidnight;
    const double day = std::floor(start.TotalSeconds() / kSecondsPerDay);
    // The day number counts whole days of total seconds, while the offset comes from the clock
    // fields.
    pieces.emplace_back(day, fromMidnight, std::min(total, restOfDay));
    if (total > restOfDay) {
        double remaining = total - pieces.front().duration;
        double next = day + 1;
        while (remaining > 0) {
            pieces.emplace_back(next, 0, std::min(remaining, kSecondsPerDay));
            remaining -= pieces.back().duration;
            next += 1;
        }
    }
    return pieces;
}

double shChartGroup::duration() const
{
    return endDate.value().TotalSeconds() - startDate.value().TotalSeconds();
}

bool shChartGroup::IsEventImplemented(const QString& eventName) const
{
    for (const char* name : {"isWithin", "highlightPath", "tooltip"}) {
        if (eventName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    }
    return shChartTimedItem::IsEventImplemented(eventName);
}

bool shChartGroup::Event_isWithin(double x, double y)
{
    for (const shChartGroupRect& r : rects) {
        // A piece drawn 1 high is too thin to aim at, so any point near its line hits.
        if (r.height == 1) {
            // For a thin piece x is not checked, and y hits within 4 of Y + 1.
            if (std::abs(r.Y + 1 - y) < 4)
                return true;
        } else if (r.X <= x && x <= r.X + r.width && r.Y <= y && y <= r.Y + r.height) {
            return true;
        }
    }
    return false;
}

QPainterPath shChartGroup::Event_highlightPath()
{
    QPainterPath path;
    for (const shChartGroupRect& r : rects)
        path.addRect(r.X, r.Y, r.width, r.height);
    return path;
}

QString shChartGroup::Event_tooltip()
{
    const fw::Date& start = startDate.value();
    const fw::Date& end = endDate.value();
    QStringList lines;
    lines << Title + QStringLiteral(" - ")
                 + Foundation::NSDateComponentsFormatter_localizedStringFromSeconds(
                     duration(), Foundation::NSDateComponentsFormatterUnitsStyleAbbreviated, false, false);
    lines << QStringLiteral("From: ") + chartDisplayDateTime(start);
    // When start and end share a day number, only the end time is shown.
    lines << QStringLiteral("Until: ") + (start.Day() == end.Day() ? end.LongTime() : chartDisplayDateTime(end));
    if (!overview.isEmpty())
        lines << overview;
    return lines.join(QLatin1Char('\n'));
}
