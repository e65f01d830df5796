#pragma once
// Formats the framework's dates with a date pattern of the platform's date formatting
// (or one derived from a template for the user's locale), optionally writing the day
// of the month as an ordinal ("5th").
#include "fw/Date.h"

#include <QString>
#include <memory>

class KLDateFormatter {
public:
    // The only way to make a formatter. A template ("d MMMM yyyy") is first turned into
    // the pattern the user's locale prefers for it; with ordinal days the first "d" of
    // the pattern then becomes the literal "ordinalDay", filled in by dateToString.
    // Uses the process's current locale and time zone.
    static std::shared_ptr<KLDateFormatter> createWithFormatString(const QString& format, bool useOrdinalDay,
                                                                   bool formatIsTemplate);
    virtual ~KLDateFormatter();

    // The date's moment in the process's time zone; the ordinal comes from the date's
    // own day field.
    virtual QString dateToString(const fw::Date& date) const;
    // The pattern the formatter holds.
    QString dateFormat() const;

    // The framework's seconds count of 1970-01-01 00:00:00 local time, worked out by the
    // first formatter made and shared by all.
    static double secondsOffset();
    static void setSecondsOffset(double seconds);

private:
    KLDateFormatter();

    // The platform's date and ordinal number formatters; the number formatter exists
    // only with ordinal days.
    struct Formatters;
    std::unique_ptr<Formatters> formatters;
};
