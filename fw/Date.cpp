#include "fw/Date.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>
#include <sys/stat.h>

namespace fw {

namespace {

// TotalSeconds of 1970-01-01 00:00:00 in any offset: the count is a wall clock, so
// this never depends on the time zone.
constexpr qint64 kSeconds1904To1970 = 2082844800;
constexpr qint64 kSecondsPerDay = 86400;

const char* const kMonthNames[] = {"January", "February", "March", "April", "May", "June", "July",
                                   "August", "September", "October", "November", "December"};
const char* const kWeekdayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};
const char* const kBeforeNoon = " AM";
const char* const kAfterNoon = " PM";

qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

qint64 floorMod(qint64 a, qint64 b)
{
    return a - floorDiv(a, b) * b;
}

// Days since 1970-01-01 of a proleptic Gregorian date (month 1..12, day 1..31).
qint64 daysFromCivil(qint64 y, qint64 m, qint64 d)
{
    y -= m <= 2;
    const qint64 era = floorDiv(y, 400);
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(qint64 z, qint64& y, int& m, int& d)
{
    z += 719468;
    const qint64 era = floorDiv(z, 146097);
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2);
}

bool isLeapYear(qint64 y)
{
    return (floorMod(y, 4) == 0 && floorMod(y, 100) != 0) || floorMod(y, 400) == 0;
}

int daysInMonth(qint64 y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeapYear(y) ? 29 : days[m - 1];
}

// Wall-clock seconds since 1970 of fields that may be out of range; they roll over.
qint64 composeWallSeconds(qint64 year, qint64 month, qint64 day, qint64 hour, qint64 minute, qint64 second)
{
    year += floorDiv(month - 1, 12);
    month = floorMod(month - 1, 12) + 1;
    const qint64 days = daysFromCivil(year, month, 1) + (day - 1);
    return days * kSecondsPerDay + hour * 3600 + minute * 60 + second;
}

// The offsets of the process time zone, remembered per zone. Asking the C library for
// every date (tzset, which looks at the zone file again, then localtime_r) made dates the
// slowest part of reading a long log.
//
// The zone is the one TZ names, as for the C library: another TZ text is another zone and
// empties the table. With TZ unset the zone is the system's file, which is looked at again
// at most once a second. The table holds half-hour cells of UTC time, each with the
// offsets at its two ends and, when they differ, the second at which the offset changes;
// this is exact as long as no offset lasts less than half an hour (in the zone database
// the shortest lasts days). One table per OS thread, so no lock is needed.
class zoneOffsets {
public:
    // The table of the zone in force now.
    static zoneOffsets& current()
    {
        thread_local zoneOffsets table;
        table.follow(std::getenv("TZ"));
        return table;
    }

    // Seconds east of GMT at a moment.
    qint64 at(qint64 utcSeconds)
    {
        const qint64 index = floorDiv(utcSeconds, kCellSeconds);
        cell& c = cells_[std::size_t(floorMod(index, qint64(cells_.size())))];
        if (c.index != index)
            c = fill(index);
        return utcSeconds < c.changeAt ? c.startOffset : c.endOffset;
    }

private:
    static constexpr qint64 kCellSeconds = 1800;
    static constexpr qint64 kNoCell = std::numeric_limits<qint64>::min();
    static constexpr qint64 kSystemZoneCheckNanoseconds = 1000000000;
    static constexpr const char* kSystemZoneFile = "/etc/localtime";

    struct cell {
        qint64 index = kNoCell;
        qint64 startOffset = 0;
        qint64 endOffset = 0;
        qint64 changeAt = 0;  // first second with endOffset
    };

    struct fileIdentity {
        dev_t device = 0;
        ino_t inode = 0;
        time_t modified = 0;
        off_t size = 0;
        bool operator==(const fileIdentity&) const = default;
    };

    void follow(const char* tz)
    {
        const bool set = tz != nullptr;
        if (set != tzSet_ || (set && tz_ != tz)) {
            tzSet_ = set;
            tz_ = set ? tz : "";
            restart();
            return;
        }
        if (set)
            return;
        const qint64 now = coarseNanoseconds();
        if (now - systemZoneCheckedAt_ < kSystemZoneCheckNanoseconds)
            return;
        systemZoneCheckedAt_ = now;
        if (systemZoneFile() != systemZone_)
            restart();
    }

    void restart()
    {
        // localtime_r is not required to notice a changed zone; tzset makes it.
        tzset();
        cells_.fill(cell{});
        if (!tzSet_) {
            systemZone_ = systemZoneFile();
            systemZoneCheckedAt_ = coarseNanoseconds();
        }
    }

    static qint64 coarseNanoseconds()
    {
        timespec now {};
        clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    }

    static fileIdentity systemZoneFile()
    {
        struct stat info {};
        if (::stat(kSystemZoneFile, &info) != 0)
            return {};
        return {info.st_dev, info.st_ino, info.st_mtime, info.st_size};
    }

    // What the C library says, without looking at the zone again.
    static qint64 libraryOffsetAt(qint64 utcSeconds)
    {
        const time_t t = time_t(utcSeconds);
        struct tm local {};
        if (!localtime_r(&t, &local))
            return 0;
        return local.tm_gmtoff;
    }

    cell fill(qint64 index) const
    {
        cell c;
        c.index = index;
        const qint64 start = index * kCellSeconds;
        const qint64 end = start + kCellSeconds;
        c.startOffset = libraryOffsetAt(start);
        c.endOffset = libraryOffsetAt(end);
        c.changeAt = end + 1;
        if (c.startOffset == c.endOffset)
            return c;
        // One change in the cell: the first second that has the offset of its end.
        qint64 before = start;
        qint64 after = end;
        while (after - before > 1) {
            const qint64 middle = before + (after - before) / 2;
            (libraryOffsetAt(middle) == c.startOffset ? before : after) = middle;
        }
        c.changeAt = after;
        return c;
    }

    bool tzSet_ = false;
    std::string tz_;
    fileIdentity systemZone_;
    qint64 systemZoneCheckedAt_ = 0;
    std::array<cell, 256> cells_{};
};

// Offset of the process time zone, in seconds east of GMT, at a moment.
qint64 zoneOffsetAt(qint64 utcSeconds)
{
    return zoneOffsets::current().at(utcSeconds);
}

// Offset of the process time zone for a wall-clock time. A time repeated when the
// clocks go back takes the earlier moment (the summer offset); a time skipped when
// they go forward is read with the offset before the change.
qint64 zoneOffsetForWallClock(qint64 wallSeconds)
{
    zoneOffsets& zone = zoneOffsets::current();
    const qint64 before = zone.at(wallSeconds - kSecondsPerDay);
    const qint64 after = zone.at(wallSeconds + kSecondsPerDay);
    if (before == after)
        return before;
    const bool beforeFits = zone.at(wallSeconds - before) == before;
    const bool afterFits = zone.at(wallSeconds - after) == after;
    if (beforeFits && afterFits)
        return std::max(before, after);
    if (afterFits)
        return after;
    return before;
}

// Splits a count into whole seconds and the fraction. A count a few microseconds off
// a whole second is the rounding of an offset in hours, not a fraction of a second.
qint64 wholeSeconds(double totalSeconds, double* fraction = nullptr)
{
    // Far beyond any calendar in use; keeps the conversion defined for odd input.
    constexpr double kLimit = 1e15;
    constexpr double kNoise = 1e-5;
    const double count = std::isfinite(totalSeconds) ? std::clamp(totalSeconds, -kLimit, kLimit) : 0.0;
    const double nearest = std::round(count);
    const bool onWholeSecond = std::abs(count - nearest) < kNoise;
    const double whole = onWholeSecond ? nearest : std::floor(count);
    if (fraction)
        *fraction = onWholeSecond ? 0.0 : count - whole;
    return qint64(whole);
}

QString padded(qint64 value, int width)
{
    const QString digits = QString::number(value < 0 ? -value : value).rightJustified(width, QLatin1Char('0'));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

std::function<qint64()>& nowProvider()
{
    static std::function<qint64()> provider;
    return provider;
}

}

struct Date::Fields {
    qint64 year;
    int month;
    int day;
    int hour;
    int minute;
    int second;
    double fraction;
    qint64 days;  // since 1970-01-01 of the wall clock
};

Date::Date()
{
    const qint64 ms = nowUtcMilliseconds();
    const qint64 offset = zoneOffsetAt(floorDiv(ms, 1000));
    gmtOffset_ = double(offset) / 3600.0;
    totalSeconds_ = double(ms + (offset + kSeconds1904To1970) * 1000) / 1000.0;
}

Date::Date(int year, int month, int day, int hour, int minute, int second)
{
    const qint64 wall = composeWallSeconds(year, month, day, hour, minute, second);
    gmtOffset_ = double(zoneOffsetForWallClock(wall)) / 3600.0;
    totalSeconds_ = double(wall + kSeconds1904To1970);
}

Date::Date(int year, int month, int day, int hour, int minute, int second, double gmtOffset)
    : totalSeconds_(double(composeWallSeconds(year, month, day, hour, minute, second) + kSeconds1904To1970))
    , gmtOffset_(gmtOffset)
{
}

void Date::setGMTOffset(double hours)
{
    totalSeconds_ += (hours - gmtOffset_) * 3600.0;
    gmtOffset_ = hours;
}

Date::Fields Date::fields() const
{
    Fields f{};
    const qint64 wall = wholeSeconds(totalSeconds_, &f.fraction) - kSeconds1904To1970;
    f.days = floorDiv(wall, kSecondsPerDay);
    const qint64 ofDay = wall - f.days * kSecondsPerDay;
    civilFromDays(f.days, f.year, f.month, f.day);
    f.hour = int(ofDay / 3600);
    f.minute = int(ofDay / 60 % 60);
    f.second = int(ofDay % 60);
    return f;
}

void Date::setFields(const Fields& f)
{
    const qint64 wall = composeWallSeconds(f.year, f.month, f.day, f.hour, f.minute, f.second);
    totalSeconds_ = double(wall + kSeconds1904To1970) + f.fraction;
}

int Date::Year() const { return int(fields().year); }
int Date::Month() const { return fields().month; }
int Date::Day() const { return fields().day; }
int Date::Hour() const { return fields().hour; }
int Date::Minute() const { return fields().minute; }
int Date::Second() const { return fields().second; }

void Date::setYear(int year)
{
    Fields f = fields();
    f.year = year;
    setFields(f);
}

void Date::setMonth(int month)
{
    Fields f = fields();
    f.month = month;
    setFields(f);
}

void Date::setDay(int day)
{
    Fields f = fields();
    f.day = day;
    setFields(f);
}

void Date::setHour(int hour)
{
    Fields f = fields();
    f.hour = hour;
    setFields(f);
}

void Date::setMinute(int minute)
{
    Fields f = fields();
    f.minute = minute;
    setFields(f);
}

void Date::setSecond(int second)
{
    Fields f = fields();
    f.second = second;
    setFields(f);
}

int Date::DayOfWeek() const
{
    // 1970-01-01 was a Thursday.
    return int(floorMod(fields().days + 4, 7)) + 1;
}

int Date::DayOfYear() const
{
    const Fields f = fields();
    return int(f.days - daysFromCivil(f.year, 1, 1)) + 1;
}

int Date::WeekOfYear() const
{
    const Fields f = fields();
    const qint64 januaryFirst = daysFromCivil(f.year, 1, 1);
    const qint64 januaryFirstWeekday = floorMod(januaryFirst + 4, 7);  // 0 Sunday
    return int((f.days - januaryFirst + januaryFirstWeekday) / 7) + 1;
}

QString Date::SQLDateTime() const
{
    const Fields f = fields();
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(padded(f.year, 4), padded(f.month, 2), padded(f.day, 2), padded(f.hour, 2), padded(f.minute, 2),
             padded(f.second, 2));
}

QString Date::SQLDate() const
{
    const Fields f = fields();
    return QStringLiteral("%1-%2-%3").arg(padded(f.year, 4), padded(f.month, 2), padded(f.day, 2));
}

namespace {

// Reads "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS" with every field in range.
qint64 parseSQLText(const QString& text, bool withTime)
{
    static const QRegularExpression dateTimeForm(QRegularExpression::anchoredPattern(
        QStringLiteral("([0-9]{4})-([0-9]{2})-([0-9]{2}) ([0-9]{2}):([0-9]{2}):([0-9]{2})")));
    static const QRegularExpression dateForm(
        QRegularExpression::anchoredPattern(QStringLiteral("([0-9]{4})-([0-9]{2})-([0-9]{2})")));
    const auto fail = [&] {
        return UnsupportedFormatException(
            QStringLiteral("Not an SQL %1: \"%2\"")
                .arg(withTime ? QStringLiteral("date-time (YYYY-MM-DD HH:MM:SS)") : QStringLiteral("date (YYYY-MM-DD)"),
                     text)
                .toStdString());
    };
    const QRegularExpressionMatch match = (withTime ? dateTimeForm : dateForm).match(text);
    if (!match.hasMatch())
        throw fail();
    const auto field = [&](int n) { return match.capturedView(n).toInt(); };
    const int year = field(1), month = field(2), day = field(3);
    const int hour = withTime ? field(4) : 0, minute = withTime ? field(5) : 0, second = withTime ? field(6) : 0;
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 || second > 59)
        throw fail();
    return composeWallSeconds(year, month, day, hour, minute, second);
}

}

void Date::setSQLDateTime(const QString& text)
{
    totalSeconds_ = double(parseSQLText(text, true) + kSeconds1904To1970);
}

void Date::setSQLDate(const QString& text)
{
    totalSeconds_ = double(parseSQLText(text, false) + kSeconds1904To1970);
}

QString Date::AbbreviatedDate() const
{
    const Fields f = fields();
    return QStringLiteral("%1 %2, %3")
        .arg(QLatin1String(kMonthNames[f.month - 1]).left(3))
        .arg(f.day)
        .arg(f.year);
}

QString Date::ShortDate() const
{
    const Fields f = fields();
    return QStringLiteral("%1/%2/%3").arg(f.month).arg(f.day).arg(padded(floorMod(f.year, 100), 2));
}

QString Date::LongDate() const
{
    const Fields f = fields();
    return QStringLiteral("%1, %2 %3, %4")
        .arg(QLatin1String(kWeekdayNames[floorMod(f.days + 4, 7)]), QLatin1String(kMonthNames[f.month - 1]))
        .arg(f.day)
        .arg(f.year);
}

namespace {

QString clockText(int hour, int minute, const int* second)
{
    const int twelveHour = hour % 12 == 0 ? 12 : hour % 12;
    QString text = QString::number(twelveHour) + QLatin1Char(':') + padded(minute, 2);
    if (second)
        text += QLatin1Char(':') + padded(*second, 2);
    return text + QLatin1String(hour < 12 ? kBeforeNoon : kAfterNoon);
}

}

QString Date::ShortTime() const
{
    const Fields f = fields();
    return clockText(f.hour, f.minute, nullptr);
}

QString Date::LongTime() const
{
    const Fields f = fields();
    return clockText(f.hour, f.minute, &f.second);
}

double Date::unixSeconds() const
{
    return totalSeconds_ - double(kSeconds1904To1970) - gmtOffset_ * 3600.0;
}

void Date::setUnixSeconds(double seconds)
{
    totalSeconds_ = seconds + double(kSeconds1904To1970) + gmtOffset_ * 3600.0;
}

Date Date::fromUnixSeconds(double seconds)
{
    Date date(1970, 1, 1, 0, 0, 0, double(zoneOffsetAt(wholeSeconds(seconds))) / 3600.0);
    date.setUnixSeconds(seconds);
    return date;
}

QDateTime Date::toQDateTime() const
{
    const qint64 offsetSeconds = qRound64(gmtOffset_ * 3600.0);
    const qint64 ms = qRound64(unixSeconds() * 1000.0);
    const QTimeZone zone{int(offsetSeconds)};
    // A hand-set offset beyond what a zone can carry still gives the right moment.
    return zone.isValid() ? QDateTime::fromMSecsSinceEpoch(ms, zone) : QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

Date Date::fromQDateTime(const QDateTime& dateTime)
{
    Date date(1970, 1, 1, 0, 0, 0, double(dateTime.offsetFromUtc()) / 3600.0);
    date.setUnixSeconds(double(dateTime.toMSecsSinceEpoch()) / 1000.0);
    return date;
}

void Date::setNowProvider(std::function<qint64()> utcMilliseconds)
{
    nowProvider() = std::move(utcMilliseconds);
}

qint64 Date::nowUtcMilliseconds()
{
    const auto& provider = nowProvider();
    return provider ? provider() : QDateTime::currentMSecsSinceEpoch();
}

}
