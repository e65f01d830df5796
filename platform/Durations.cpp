/*
 * Reads and writes durations as runs of number-and-unit pieces. parseDuration builds each number
 * digit by digit and adds it times its unit, refusing anything past kMaxDurationSeconds.
 * formatDuration splits the seconds into hours, minutes and seconds and leaves out the parts that
 * are zero.
 */
#include "platform/Durations.h"

namespace platform {

std::optional<qint64> parseDuration(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    // Every number and every sum stays below kMaxDurationSeconds, so nothing overflows.
    qint64 total = 0;
    // -1 marks that no digit has been read since the last unit. So a unit with no number before it
    // ("h") fails, and so do digits left with no unit at the end ("5").
    qint64 number = -1;
    for (const QChar c : text) {
        if (c.isDigit()) {
            const qint64 digit = c.digitValue();
            number = (number < 0 ? 0 : number * 10) + digit;
            if (number > kMaxDurationSeconds)
                return std::nullopt;
            continue;
        }
        if (number < 0)
            return std::nullopt;
        qint64 unit = 0;
        switch (c.unicode()) {
        case 'h': unit = 3600; break;
        case 'm': unit = 60; break;
        case 's': unit = 1; break;
        default: return std::nullopt;
        }
        // The limit is divided before the sum is formed, so the test itself cannot overflow. For
        // example, "90m" with total 0 passes because 90 ≤ kMaxDurationSeconds / 60.
        if (number > (kMaxDurationSeconds - total) / unit)
            return std::nullopt;
        total += number * unit;
        number = -1;
    }
    if (number >= 0)
        return std::nullopt;
    return total;
}

QString formatDuration(qint64 seconds)
{
    if (seconds <= 0)
        return QStringLiteral("0s");
    QString text;
    if (seconds >= 3600)
        text += QString::number(seconds / 3600) + QLatin1Char('h');
    // For example, 5400 gives "1h", then 5400 % 3600 = 1800 adds "30m", and no seconds remain:
    // "1h30m".
    if (seconds % 3600 >= 60)
        text += QString::number(seconds % 3600 / 60) + QLatin1Char('m');
    if (seconds % 60)
        text += QString::number(seconds % 60) + QLatin1Char('s');
    return text;
}

}
