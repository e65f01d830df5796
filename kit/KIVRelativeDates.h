#pragma once
// Date texts shown next to records: a day relative to today, the abbreviated date with
// the time or a two-digit year, and a day number for comparing calendar days.
#include "fw/Date.h"

#include <QString>
#include <cstdint>

namespace KIV {

// A count of calendar days from the date's own wall clock: consecutive days differ by
// exactly 1 across month ends, year ends and leap days. Only differences matter.
std::uint64_t dayInTime(const fw::Date& date);

// "Tomorrow", "Today", "Yesterday", "<x> days ago" (2 to 10 days back), otherwise the
// abbreviated date. Calendar days count, not the time of day.
QString relativeDate(const fw::Date& date);
// relativeDate, " at ", the long time.
QString relativeDateAndTime(const fw::Date& date);
// The abbreviated date, " at ", the short time.
QString abbreviatedDateAndTime(const fw::Date& date);
// The abbreviated date whose first four-digit year becomes "'" and its last two digits.
QString abbreviatedDateShortened(const fw::Date& date);

// Sets the date to the moment that the SQL date-time names in GMT, keeping the date's
// offset. A text that is no SQL date-time raises fw::UnsupportedFormatException and
// leaves the date at the same moment with offset 0.
void setSQLDateTimeAtGMT(fw::Date& date, const QString& text);

QString kDateCaptionToday(const QString& language = {});
QString kDateCaptionYesterday(const QString& language = {});
QString kDateCaptionTomorrow(const QString& language = {});
QString kDateCaptionXDaysAgo(const QString& language = {});
QString kDateCaptionAt(const QString& language = {});

}
