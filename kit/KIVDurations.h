#pragma once
// Durations and byte counts written as text for the update engine's progress lines.
#include <QString>
#include <cstdint>

namespace KIV {

// Option bits of formatTimeDuration; they may be added.
enum TimeDurationOption : std::uint64_t {
    kTimeDurationFractions = 1,  // fractions of a second
    kTimeDurationLongClock = 2,  // hours always shown
    kTimeDurationWords = 4,      // "an hour, 2 mins, 5 seconds"
    kTimeDurationDays = 8,       // "1 day, 1:00:00"
    kTimeDurationCompact = 16,   // "2 hours & 5 mins"
};

// The duration in one of five styles chosen by the options: days (8 wins over every
// other bit), the short clock (options 0 or 1), the long clock (2), words (4), compact
// (16); any other combination gives the empty text. Callers pass durations of 0 or
// more; only the day style promises a readable negative ("-" before the seconds form).
QString formatTimeDuration(double seconds, std::uint64_t options);

// The byte count as the system writes file sizes. `format` is accepted for callers
// that pass one and has no effect.
QString formatBytes(std::uint64_t count, const QString& format = {});

// Word-style texts; "<x>" stands for the number.
QString kTimeFormatHour(const QString& language = {});
QString kTimeFormatHours(const QString& language = {});
QString kTimeFormatAMinute(const QString& language = {});
QString kTimeFormatMinutes(const QString& language = {});
QString kTimeFormatASecond(const QString& language = {});
QString kTimeFormatSeconds(const QString& language = {});
QString kTimeFormatLessThanASecond(const QString& language = {});

}
