#include "platform/Durations.h"

#include <limits>

namespace platform {

std::optional<qint64> parseDuration(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    qint64 total = 0;
    qint64 number = -1;
    for (const QChar c : text) {
        if (c.isDigit()) {
            const qint64 digit = c.digitValue();
            if (number > (std::numeric_limits<qint32>::max() - digit) / 10)
                return std::nullopt;
            number = (number < 0 ? 0 : number * 10) + digit;
            continue;
        }
        if (number < 0)
            return std::nullopt;
        switch (c.unicode()) {
        case 'h': total += number * 3600; break;
        case 'm': total += number * 60; break;
        case 's': total += number; break;
        default: return std::nullopt;
        }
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
    if (seconds % 3600 >= 60)
        text += QString::number(seconds % 3600 / 60) + QLatin1Char('m');
    if (seconds % 60)
        text += QString::number(seconds % 60) + QLatin1Char('s');
    return text;
}

}
