#include "history/calendar/calendarViewLTR.h"

#include "bridge/Foundation.h"
#include "bridge/nsUserDefaults.h"
#include "kit/KIVSystem.h"

#include <QLocale>

#include <cmath>
#include <stdexcept>

namespace {

void writeCalendarLTRPreference(bool value, const QString& key)
{
    ns::UserDefaults& defaults = Foundation::NSUserDefaults_standard ? *Foundation::NSUserDefaults_standard
                                                                     : *ns::UserDefaults::standardUserDefaults();
    defaults.setBool(value, key);
}

}

calendarViewLTR::calendarViewLTR(QWidget* parent) : calendarViewBase(parent) {}

calendarViewLTR::~calendarViewLTR() = default;

void calendarViewLTR::setIsRollingView(bool value)
{
    misRolling = value;
    writeCalendarLTRPreference(value, QStringLiteral("nocturo.calendarView.isRollingView"));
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
    anchor = QPointF(std::floor(first.TotalSeconds() / 86400), 0);
    todayDayInTime = static_cast<qint64>(std::floor(fw::Date().TotalSeconds() / 86400));
}

