#pragma once
// The desktop framework's date: a wall-clock count of seconds since 1904-01-01 00:00
// read in the date's own offset from GMT, with normalising calendar fields and the
// framework's SQL and English display texts.
#include <QString>
#include <QtGlobal>
#include <compare>
#include <functional>
#include <stdexcept>

class QDateTime;

namespace fw {

// Raised when a text cannot be read as a date in the form asked for.
class UnsupportedFormatException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Date {
public:
    // The present moment, in the offset from GMT that the process time zone has now.
    Date();
    // A local wall-clock time; out-of-range fields roll over as the setters do. The
    // offset is the one the process time zone has at that wall-clock time.
    Date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    // A wall-clock time read in the given offset (hours).
    Date(int year, int month, int day, int hour, int minute, int second, double gmtOffset);

    // Wall-clock seconds since 1904-01-01 00:00 in the date's own offset. Setting it
    // keeps the offset, so the moment moves with it.
    double TotalSeconds() const { return totalSeconds_; }
    void setTotalSeconds(double seconds) { totalSeconds_ = seconds; }

    // Hours east of GMT. Setting it keeps the moment and moves the wall clock.
    double GMTOffset() const { return gmtOffset_; }
    void setGMTOffset(double hours);

    // Calendar fields of the wall clock. The setters keep the other fields and the
    // fraction of a second, and roll out-of-range values into the neighbouring unit:
    // day 0 is the last day of the previous month, month 13 January of the next year.
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;
    void setYear(int year);
    void setMonth(int month);
    void setDay(int day);
    void setHour(int hour);
    void setMinute(int minute);
    void setSecond(int second);

    int DayOfWeek() const;   // 1 Sunday ... 7 Saturday
    int DayOfYear() const;   // 1 for 1 January
    int WeekOfYear() const;  // weeks begin on Sunday; week 1 holds 1 January

    // "YYYY-MM-DD HH:MM:SS" and "YYYY-MM-DD" of the wall clock. The setters read
    // exactly that form, keep the offset and clear the fraction of a second; the date
    // setter gives midnight. Anything else raises UnsupportedFormatException and
    // leaves the date unchanged.
    QString SQLDateTime() const;
    void setSQLDateTime(const QString& text);
    QString SQLDate() const;
    void setSQLDate(const QString& text);

    // English (United States) texts of the wall clock.
    QString AbbreviatedDate() const;  // "Dec 12, 2024"
    QString ShortDate() const;        // "12/12/24"
    QString LongDate() const;         // "Thursday, December 12, 2024"
    QString ShortTime() const;        // "10:47 PM"
    QString LongTime() const;         // "10:47:30 PM"

    // Seconds since 1970-01-01 00:00:00 GMT: TotalSeconds minus the TotalSeconds of
    // 1970-01-01 00:00:00 local time minus GMTOffset × 3600. The date's own offset is
    // used, so a date that carries another season's offset (a "now" date given a
    // stored count) names a moment an hour away from the one the count was taken at.
    double unixSeconds() const;
    // The same rule backwards: keeps the offset and sets the wall clock.
    void setUnixSeconds(double seconds);
    // The moment in the offset the process time zone has at that moment.
    static Date fromUnixSeconds(double seconds);

    // The same moment and wall clock, with a fixed offset from UTC.
    QDateTime toQDateTime() const;
    // The moment of the QDateTime in its own offset from UTC.
    static Date fromQDateTime(const QDateTime& dateTime);

    // Where "now" comes from: milliseconds since 1970 UTC. An empty function puts the
    // real clock back. Set from the main thread before dates are made.
    static void setNowProvider(std::function<qint64()> utcMilliseconds);
    static qint64 nowUtcMilliseconds();

    // Dates compare by the moment they name, whatever their offsets.
    friend bool operator==(const Date& a, const Date& b) { return a.unixSeconds() == b.unixSeconds(); }
    friend std::partial_ordering operator<=>(const Date& a, const Date& b)
    {
        return a.unixSeconds() <=> b.unixSeconds();
    }

private:
    struct Fields;
    Fields fields() const;
    void setFields(const Fields& f);

    double totalSeconds_ = 0;
    double gmtOffset_ = 0;
};

}
