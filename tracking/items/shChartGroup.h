#pragma once
// A chart item that covers a span of time, cut into one rectangle per calendar day so
// that a span crossing midnight can be drawn in every day column it touches.
#include "tracking/items/shChartItem.h"

#include <vector>

// One day's piece of a group. The calendar's layout sets X, Y, width and height; a
// height of exactly 1 marks a piece too short to draw at its true size.
class shChartGroupRect {
public:
    shChartGroupRect() = default;
    shChartGroupRect(double dayInTime, double secondsFromMidnight, double duration)
        : duration(duration), dayInTime(dayInTime), secondsFromMidnight(secondsFromMidnight)
    {
    }

    double X = 0;
    double Y = 0;
    double width = 0;
    double height = 0;
    double duration = 0;
    double dayInTime = 0;
    double secondsFromMidnight = 0;
};

class shChartGroup : public shChartTimedItem {
public:
    shChartGroup(const QString& title, const fw::Date& start, const fw::Date& end, qint64 rowid,
                 const QString& overview);

    std::vector<shChartGroupRect> rects;
    std::optional<fw::Date> endDate;

    // Seconds from start to end, read afresh each time.
    double duration() const;

    bool IsEventImplemented(const QString& eventName) const override;

    // The day rectangles of a span, in day order.
    static std::vector<shChartGroupRect> cutIntoDays(const fw::Date& start, const fw::Date& end);

protected:
    bool Event_isWithin(double x, double y) override;
    QPainterPath Event_highlightPath() override;
    QString Event_tooltip() override;
};

// A span with a battery use: the common base of sleeps and dark wakes.
class shChartItemOfInterest : public shChartGroup {
public:
    using shChartGroup::shChartGroup;

    qint64 mAhDischargedTotal = 0;
};

// The calendar's text of a moment: the abbreviated date with a two-digit year, " at ",
// the long time.
QString chartDisplayDateTime(const fw::Date& date);
