/*
 * Builds relative date captions from calendar-day differences. dayInTime turns a date's year,
 * month and day into a Julian day number, relativeDate compares it with today's, and the combined
 * texts append the localized " at " and a time. Each caption comes from localizedText with its key
 * and English default.
 */
#include "kit/KIVRelativeDates.h"

#include "fw/Format.h"
#include "fw/Text.h"
#include "kit/KIVLocalizedText.h"

#include <QDate>

namespace KIV {

QString kDateCaptionToday(const QString& language)
{
    return localizedText("KIV.kDateCaptionToday", "Today", language);
}
QString kDateCaptionYesterday(const QString& language)
{
    return localizedText("KIV.kDateCaptionYesterday", "Yesterday", language);
}
QString kDateCaptionTomorrow(const QString& language)
{
    return localizedText("KIV.kDateCaptionTomorrow", "Tomorrow", language);
}
QString kDateCaptionXDaysAgo(const QString& language)
{
    return localizedText("KIV.kDateCaptionXDaysAgo", "<x> days ago", language);
}
QString kDateCaptionAt(const QString& language)
{
    return localizedText("KIV.kDateCaptionAt", " at ", language);
}

std::uint64_t dayInTime(const fw::Date& date)
{
    return std::uint64_t(QDate(date.Year(), date.Month(), date.Day()).toJulianDay());
}

QString relativeDate(const fw::Date& date)
{
    const fw::Date now;
    // Signed arithmetic keeps past days negative. Example: a date three calendar days back gives d
    // = -3 and "3 days ago"; d = 2 or d = -11 falls through to the abbreviated date.
    const qint64 d = qint64(dayInTime(date)) - qint64(dayInTime(now));
    if (d == 1)
        return kDateCaptionTomorrow();
    if (d == 0)
        return kDateCaptionToday();
    if (d == -1)
        return kDateCaptionYesterday();
    if (d >= -10 && d <= -2)
        return fw::Replace(kDateCaptionXDaysAgo(), QStringLiteral("<x>"), QString::number(-d));
    return date.AbbreviatedDate();
}

QString relativeDateAndTime(const fw::Date& date)
{
    return relativeDate(date) + kDateCaptionAt() + date.LongTime();
}

QString abbreviatedDateAndTime(const fw::Date& date)
{
    return date.AbbreviatedDate() + kDateCaptionAt() + date.ShortTime();
}

QString abbreviatedDateShortened(const fw::Date& date)
{
    // Example: year 2024 formats as "2024", and the first "2024" in the abbreviated date becomes
    // "'24".
    const QString year = fw::Format(date.Year(), QStringLiteral("0000"));
    return fw::Replace(date.AbbreviatedDate(), year, u'\'' + fw::Right(year, 2));
}

void setSQLDateTimeAtGMT(fw::Date& date, const QString& text)
{
    // Parsing at offset 0 makes the text read as GMT. Restoring the offset afterwards changes how
    // the moment shows, not the moment itself.
    const double offset = date.GMTOffset();
    date.setGMTOffset(0);
    date.setSQLDateTime(text);
    date.setGMTOffset(offset);
}

}
