#include "history/calendar/calendarViewLTR.h"

#include "kit/KIVSystem.h"
#include "tracking/items/shChartGroup.h"

#include <QLocale>

#include <cmath>
#include <stdexcept>

void calendarViewLTR::updateLayout() {}

void calendarViewLTR::zoomChart(double factor) { (void)factor; }

void calendarViewLTR::scrollToItem(const std::shared_ptr<shChartTimedItem>& item) { (void)item; }

void calendarViewLTR::viewModeChanged() {}

QString calendarViewLTR::formatDatePeriod(const fw::Date& start, qint64 days) const
{
    (void)start;
    (void)days;
    return {};
}

void calendarViewLTR::invalidateItem(shchartItem& item) { (void)item; }

QPainterPath calendarViewLTR::makeTab(double x, double y, double width, double height, double radius)
{
    (void)x;
    (void)y;
    (void)width;
    (void)height;
    (void)radius;
    return {};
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
        first.setDay(first.Day() - (shift >= 0 ? shift + 7 : shift + 14));
    }
    leftMostDay = first;
    KIV::log(QStringLiteral("calendarViewLTR.recalibrateDayRange ") + first.AbbreviatedDate());
    anchor = {std::floor(first.TotalSeconds() / 86400), 0};
    todayDayInTime = std::floor(fw::Date().TotalSeconds() / 86400);
}

