/*
 * Small helpers used across the kit, none of which keeps state between calls.
 */
#include "kit/KIVHelpers.h"

#include "fw/Text.h"

#include <QUuid>
#include <algorithm>
#include <cmath>

namespace KIV {

bool hasBitSet(uint64_t value, uint64_t mask)
{
    return (value & mask) == mask;
}

uint64_t setBit(uint64_t value, uint64_t mask, bool on)
{
    if (on)
        return value | mask;
    // Clearing is all or nothing. With mask 0b0011, 0b0110 stays 0b0110 because only one mask bit
    // is set, while 0b0111 becomes 0b0100.
    return hasBitSet(value, mask) ? value ^ mask : value;
}

QString replaceMultiple(const QString& text, const QList<QPair<QVariant, QVariant>>& pairs)
{
    QString result = text;
    for (const auto& [left, right] : pairs) {
        const QString find = left.toString();
        // An empty search text would match at every position, so such pairs are skipped.
        if (!find.isEmpty())
            result.replace(find, right.toString(), Qt::CaseSensitive);
    }
    return result;
}

QStringList grepAsArray(const QString& text, const QString& search)
{
    QStringList lines;
    if (search.isEmpty())
        return lines;
    const QString normalised = fw::ReplaceLineEndings(text, QStringLiteral("\n"));
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = normalised.indexOf(search, from, Qt::CaseSensitive);
        if (at < 0)
            break;
        // The line starts after the last newline before the match, or at 0 when the match is on
        // the first line.
        const qsizetype start = at == 0 ? 0 : normalised.lastIndexOf(u'\n', at - 1) + 1;
        const qsizetype end = normalised.indexOf(u'\n', at);
        lines << normalised.mid(start, end < 0 ? -1 : end - start);
        if (end < 0)
            break;
        // The search resumes at the line end, so a line with several matches is added only once.
        from = end;
    }
    return lines;
}

QString UUIDCreate()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

double pointDistance(double x1, double y1, double x2, double y2)
{
    // From (0,0) to (3,4): sqrt(9 + 16) = 5.
    return std::sqrt(std::pow(std::abs(x1 - x2), 2) + std::pow(std::abs(y1 - y2), 2));
}

double pointAngle(double x1, double y1, double x2, double y2)
{
    // From (0,0) to (0,-1), atan2 gives -π/2, which is -90 degrees, and the step below turns it
    // into 270.
    double a = std::atan2(y2 - y1, x2 - x1) * 57.29577951308232;
    if (a < 0)
        a += 360;
    return a;
}

double radian(double degrees)
{
    return degrees * 0.01745329251994;
}

Foundation::NSSize NSSize_scaleToFitWithin(const Foundation::NSSize& size, const Foundation::NSSize& bounds, bool onlyShrink)
{
    // A size without area cannot be scaled; it comes back cut to whole numbers.
    if (size.width <= 0 || size.height <= 0)
        return Foundation::NSSize(std::floor(size.width), std::floor(size.height));
    // The smaller ratio keeps both sides within the bounds: 400×200 in 100×100 gives the factor
    // min(0.25, 0.5) = 0.25 and so 100×50.
    double factor = std::min(bounds.width / size.width, bounds.height / size.height);
    if (onlyShrink)
        factor = std::min(factor, 1.0);
    return Foundation::NSSize(std::floor(size.width * factor), std::floor(size.height * factor));
}

}
