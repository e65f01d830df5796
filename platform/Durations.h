#pragma once
// Durations as the simulated Mac's tools read and print them: "8h", "45m", "30s", "1h30m".
#include <QString>
#include <optional>

namespace platform {

// The longest duration the tools take: ten years of 365 days.
constexpr qint64 kMaxDurationSeconds = 10 * 365 * 86400LL;

// Seconds of a duration made of one or more number-and-unit pieces (h, m, s); nullopt
// for anything else, including an empty text and a duration longer than
// kMaxDurationSeconds.
std::optional<qint64> parseDuration(const QString& text);

// The shortest text that parseDuration reads back: "8h", "1h30m", "45s", "0s".
QString formatDuration(qint64 seconds);

}
