/*
 * Formats a double through a number pattern. parse turns the pattern into surrounding text and
 * digit limits, and decimalDigits writes the magnitude's shortest fixed decimal form as integer
 * and fraction digit strings. Format then shifts those strings for percent, rounds them with
 * roundDigits, trims and pads them to the limits, groups them with groupByThree, and wraps them in
 * the prefix and suffix with the sign placed. After decimalDigits all arithmetic is on digit text,
 * so binary rounding of the double never enters.
 */
#include "fw/Format.h"

#include "fw/Text.h"

#include <charconv>
#include <cmath>
#include <string>

namespace fw {

namespace {

// Limits taken from a pattern: "#,##0.00" gives grouping, minIntegerDigits 1, and minDecimals and
// maxDecimals both 2.
struct NumberPattern {
    QString prefix;
    QString suffix;
    bool grouping = false;
    int minIntegerDigits = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool percent = false;
};

bool isPlace(QChar c)
{
    return c == u'#' || c == u'0';
}

// Splits a pattern into its text and number part; false when it has no digit
// place at all.
bool parse(const QString& pattern, NumberPattern& out)
{
    qsizetype first = 0;
    while (first < pattern.size() && !isPlace(pattern[first]))
        ++first;
    if (first == pattern.size())
        return false;

    // The number part starts at the separators just before the first digit place, so in "x.#" the
    // point belongs to the number.
    qsizetype begin = first;
    while (begin > 0 && (pattern[begin - 1] == u',' || pattern[begin - 1] == u'.'))
        --begin;
    // Only one point belongs to the number part; a second point before the
    // first digit place stays in the prefix.
    if (pattern.mid(begin, first - begin).count(u'.') > 1)
        begin = pattern.lastIndexOf(u'.', first);

    bool point = false;
    qsizetype end = begin;
    // Stops at the first character that is neither a place nor a comma, or at a second point.
    for (; end < pattern.size(); ++end) {
        const QChar c = pattern[end];
        if (c == u'.') {
            if (point)
                break;
            point = true;
        } else if (!isPlace(c) && c != u',') {
            break;
        }
    }

    const QString number = pattern.mid(begin, end - begin);
    const qsizetype dot = number.indexOf(u'.');
    QString integer = dot < 0 ? number : number.left(dot);
    QString decimals = dot < 0 ? QString() : number.mid(dot + 1);
    out.grouping = integer.contains(u',');
    integer.remove(u',');
    decimals.remove(u',');
    const qsizetype firstZero = integer.indexOf(u'0');
    // Counts places from the first "0" to the point: "##00" gives 2, and no "0" gives 0.
    out.minIntegerDigits = firstZero < 0 ? 0 : int(integer.size() - firstZero);
    out.maxDecimals = int(decimals.size());
    // The index of the last "0" plus one: "#.0##" gives 1, and no "0" turns lastIndexOf's -1 into
    // 0.
    out.minDecimals = int(decimals.lastIndexOf(u'0') + 1);

    out.prefix = pattern.left(begin);
    out.suffix = pattern.mid(end);
    out.percent = out.prefix.contains(u'%') || out.suffix.contains(u'%');
    return true;
}

// The shortest decimal digits that read back as `magnitude` (not negative),
// split at the point.
void decimalDigits(double magnitude, std::string& integer, std::string& fraction)
{
    // Enough for the longest fixed form of a double (about 330 characters).
    char buffer[1024];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed);
    const std::string text(buffer, result.ptr);
    const auto dot = text.find('.');
    integer = text.substr(0, dot);
    fraction = dot == std::string::npos ? std::string() : text.substr(dot + 1);
}

// Rounds the digits to `places` decimals, half away from zero (they hold the
// magnitude, so rounding the magnitude up is rounding away from zero).
void roundDigits(std::string& integer, std::string& fraction, int places)
{
    if (fraction.size() <= size_t(places))
        return;
    // Only the first dropped digit decides; the digits are the shortest form, so 2.675 arrives as
    // "2" and "675" and rounds up.
    const bool up = fraction[places] >= '5';
    fraction.resize(places);
    if (!up)
        return;
    std::string all = integer + fraction;
    auto i = all.size();
    // Carries leftward through nines; a carry past the first digit prepends "1", so "9.99" at one
    // place becomes "10.0".
    while (i > 0) {
        --i;
        if (all[i] == '9') {
            all[i] = '0';
        } else {
            ++all[i];
            break;
        }
        if (i == 0)
            all.insert(all.begin(), '1');
    }
    integer = all.substr(0, all.size() - fraction.size());
    fraction = all.substr(all.size() - fraction.size());
}

QString groupByThree(const std::string& digits)
{
    QString out;
    out.reserve(qsizetype(digits.size() + digits.size() / 3));
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before each digit whose count of remaining digits is a multiple of three,
        // so "1234567" gives "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += u',';
        out += QChar(digits[i]);
    }
    return out;
}

} // namespace

QString Format(double number, const QString& pattern)
{
    if (std::isnan(number))
        return QStringLiteral("NAN");
    if (std::isinf(number))
        return number < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");

    NumberPattern p;
    if (!parse(pattern, p))
        return Str(number);

    std::string integer;
    std::string fraction;
    decimalDigits(std::fabs(number), integer, fraction);
    if (p.percent) {
        // Shift the decimal digits instead of multiplying, so 0.285 is 28.5
        // exactly and rounds to 29.
        fraction.resize(std::max<size_t>(fraction.size(), 2), '0');
        integer += fraction.substr(0, 2);
        fraction.erase(0, 2);
    }
    roundDigits(integer, fraction, p.maxDecimals);

    // May leave the integer empty, so "#" places write nothing for a zero integer;
    // minIntegerDigits pads it back below.
    integer.erase(0, integer.find_first_not_of('0'));
    // Tested after rounding, so -0.004 under "0.00" is written as "0.00" with no sign.
    const bool zero = integer.empty() && fraction.find_first_not_of('0') == std::string::npos;
    while (fraction.size() > size_t(p.minDecimals) && fraction.back() == '0')
        fraction.pop_back();
    fraction.resize(std::max<size_t>(fraction.size(), size_t(p.minDecimals)), '0');
    if (integer.size() < size_t(p.minIntegerDigits))
        integer.insert(0, size_t(p.minIntegerDigits) - integer.size(), '0');

    QString digits = p.grouping ? groupByThree(integer) : QString::fromLatin1(integer);
    if (!fraction.empty())
        digits += u'.' + QString::fromLatin1(fraction);

    const bool negative = number < 0 && !zero;
    // Shared by both calls, so only the first "+" or "-" across prefix then suffix stands for the
    // sign; later ones are copied.
    bool signPlaced = false;
    auto withSign = [&](const QString& text) {
        QString out;
        for (QChar c : text) {
            if (!signPlaced && (c == u'+' || c == u'-')) {
                signPlaced = true;
                if (negative)
                    out += u'-';
                else if (c == u'+')
                    out += u'+';
            } else {
                out += c;
            }
        }
        return out;
    };
    const QString prefix = withSign(p.prefix);
    const QString suffix = withSign(p.suffix);
    QString result = prefix + digits + suffix;
    if (negative && !signPlaced)
        result.prepend(u'-');
    return result;
}

} // namespace fw
