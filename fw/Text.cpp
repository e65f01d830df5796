/*
 * Implements the framework's text functions on QString: character-based slicing and searching that
 * counts a surrogate pair as one character, byte forms that convert the text to UTF-8, slice the
 * bytes and decode them again, case-insensitive search and replace, and number reading and
 * formatting. Character positions are 1-based and are turned into UTF-16 indices by unitIndex, and
 * found indices are turned back into character counts by charCount. No state is shared, so every
 * function depends only on its arguments.
 */
#include "fw/Text.h"

#include <QByteArray>
#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace fw {

namespace {

// Lets unitIndex and Len skip the per-unit walk when every UTF-16 unit is one character.
bool hasSurrogates(const QString& text)
{
    for (QChar c : text) {
        if (c.isSurrogate())
            return true;
    }
    return false;
}

bool isPairAt(const QString& text, qsizetype i)
{
    // A high surrogate with no low surrogate after it counts as one character on its own; i must
    // be a valid index.
    return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
}

// Index in UTF-16 units of the character with the 0-based index `chars`,
// clamped to the text's end.
qsizetype unitIndex(const QString& text, qsizetype chars)
{
    if (chars <= 0)
        return 0;
    // Without surrogates a character index equals a unit index, so it is only clamped: "abc" with
    // chars 5 gives 3.
    if (!hasSurrogates(text))
        return std::min(chars, text.size());
    qsizetype i = 0;
    // Walks character by character: in "a😀b" (units a, high, low, b) chars 2 steps 0→1→3, the unit
    // index of "b".
    while (chars > 0 && i < text.size()) {
        i += isPairAt(text, i) ? 2 : 1;
        --chars;
    }
    return i;
}

// Number of characters in the first `units` UTF-16 units.
qsizetype charCount(const QString& text, qsizetype units)
{
    qsizetype count = 0;
    // A unit limit that falls inside a pair still counts that pair, because the step of 2 passes
    // the limit.
    for (qsizetype i = 0; i < units && i < text.size(); ++count)
        i += isPairAt(text, i) ? 2 : 1;
    return count;
}

QString fromUtf8Slice(const QByteArray& bytes, qsizetype from, qsizetype length)
{
    // A negative length takes the bytes to the end; a start past the end gives an empty slice.
    return QString::fromUtf8(bytes.mid(from, length));
}

QString replaceFirst(const QString& source, const QString& find, const QString& replacement,
                     Qt::CaseSensitivity cs)
{
    // Guarding the empty case keeps the rule that an empty `find` leaves the text unchanged.
    if (find.isEmpty())
        return source;
    const qsizetype at = source.indexOf(find, 0, cs);
    if (at < 0)
        return source;
    QString result = source;
    return result.replace(at, find.size(), replacement);
}

QString replaceEvery(const QString& source, const QString& find, const QString& replacement,
                     Qt::CaseSensitivity cs)
{
    if (find.isEmpty())
        return source;
    QString result = source;
    return result.replace(find, replacement, cs);
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Reads hex digits from index i until the first non-hex character; a double accumulates them, so a
// long run grows large instead of wrapping. "&hFF" gives 255, and "&h" alone gives 0.
double readHex(const QString& text, qsizetype i)
{
    double value = 0.0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            break;
        value = value * 16 + digit;
    }
    return value;
}

} // namespace

bool eq(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

bool ne(const QString& a, const QString& b)
{
    return !eq(a, b);
}

int compare(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive);
}

qsizetype InStr(const QString& source, const QString& find)
{
    return InStr(1, source, find);
}

qsizetype InStr(qsizetype start, const QString& source, const QString& find)
{
    if (find.isEmpty())
        return 0;
    // A start below 1 counts as 1. InStr(2, "a😀b", "b"): from = unitIndex(1) = 1, indexOf gives 3,
    // charCount(3) = 2, result 3.
    const qsizetype from = unitIndex(source, std::max<qsizetype>(start, 1) - 1);
    const qsizetype at = source.indexOf(find, from, Qt::CaseInsensitive);
    return at < 0 ? 0 : charCount(source, at) + 1;
}

qsizetype InStrB(const QString& source, const QString& find)
{
    return InStrB(1, source, find);
}

qsizetype InStrB(qsizetype start, const QString& source, const QString& find)
{
    if (find.isEmpty())
        return 0;
    const QByteArray bytes = source.toUtf8();
    // Byte positions need no conversion; a start past the last byte is not found.
    const qsizetype from = std::max<qsizetype>(start, 1) - 1;
    if (from >= bytes.size())
        return 0;
    const qsizetype at = bytes.indexOf(find.toUtf8(), from);
    return at < 0 ? 0 : at + 1;
}

QString Left(const QString& text, qsizetype count)
{
    return text.left(unitIndex(text, count));
}

QString Right(const QString& text, qsizetype count)
{
    // Right counts from the character end. With "a😀b" and count 2: total 3, unitIndex(1) = 1,
    // which gives "😀b".
    if (count <= 0)
        return {};
    const qsizetype total = Len(text);
    if (count >= total)
        return text;
    return text.mid(unitIndex(text, total - count));
}

QString Mid(const QString& text, qsizetype start)
{
    return text.mid(unitIndex(text, std::max<qsizetype>(start, 1) - 1));
}

QString Mid(const QString& text, qsizetype start, qsizetype length)
{
    if (length <= 0)
        return {};
    // Clamping both the start and the length to the unit count keeps first + length from
    // overflowing with huge arguments; unitIndex stops at the end anyway.
    const qsizetype first = std::min(std::max<qsizetype>(start, 1) - 1, text.size());
    const qsizetype from = unitIndex(text, first);
    const qsizetype to = unitIndex(text, first + std::min(length, text.size()));
    return text.mid(from, to - from);
}

qsizetype Len(const QString& text)
{
    // Counts surrogate pairs only when there are any, so plain text costs one scan.
    return hasSurrogates(text) ? charCount(text, text.size()) : text.size();
}

QString LeftB(const QString& text, qsizetype count)
{
    if (count <= 0)
        return {};
    return fromUtf8Slice(text.toUtf8(), 0, count);
}

QString RightB(const QString& text, qsizetype count)
{
    if (count <= 0)
        return {};
    const QByteArray bytes = text.toUtf8();
    // Asking for at least every byte returns the text itself without re-decoding.
    if (count >= bytes.size())
        return text;
    return fromUtf8Slice(bytes, bytes.size() - count, count);
}

QString MidB(const QString& text, qsizetype start)
{
    const QByteArray bytes = text.toUtf8();
    return fromUtf8Slice(bytes, std::max<qsizetype>(start, 1) - 1, -1);
}

QString MidB(const QString& text, qsizetype start, qsizetype length)
{
    if (length <= 0)
        return {};
    return fromUtf8Slice(text.toUtf8(), std::max<qsizetype>(start, 1) - 1, length);
}

qsizetype LenB(const QString& text)
{
    return text.toUtf8().size();
}

QString Replace(const QString& source, const QString& find, const QString& replacement)
{
    return replaceFirst(source, find, replacement, Qt::CaseInsensitive);
}

QString ReplaceAll(const QString& source, const QString& find, const QString& replacement)
{
    return replaceEvery(source, find, replacement, Qt::CaseInsensitive);
}

// Valid UTF-8 synchronises on character starts, so an exact match of the
// bytes is an exact match of the characters: the UTF-16 text can be searched.
QString ReplaceB(const QString& source, const QString& find, const QString& replacement)
{
    return replaceFirst(source, find, replacement, Qt::CaseSensitive);
}

QString ReplaceAllB(const QString& source, const QString& find, const QString& replacement)
{
    return replaceEvery(source, find, replacement, Qt::CaseSensitive);
}

bool StartsWith(const QString& text, const QString& prefix, Qt::CaseSensitivity cs)
{
    // The empty check is explicit, so an empty prefix matches even an empty text.
    return prefix.isEmpty() || text.startsWith(prefix, cs);
}

bool EndsWith(const QString& text, const QString& suffix, Qt::CaseSensitivity cs)
{
    return suffix.isEmpty() || text.endsWith(suffix, cs);
}

double Val(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    // "&h" is checked before any sign, so "-&hFF" reads a sign, finds no digit and gives 0.
    if (i + 1 < text.size() && text[i] == u'&' && (text[i + 1] == u'h' || text[i + 1] == u'H'))
        return readHex(text, i + 2);

    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';

    // `magnitude` is the decimal exponent of the first significant digit plus
    // one; it tells an overflow from an underflow when from_chars gives up.
    std::string number;
    qsizetype digits = 0;
    long long magnitude = 0;
    bool significant = false;
    // magnitude counts integer digits from the first nonzero one, so "00123" gives 3.
    for (; i < text.size() && isDigit(text[i]); ++i, ++digits) {
        significant = significant || text[i] != u'0';
        if (significant)
            ++magnitude;
        number += char(text[i].unicode());
    }
    if (i < text.size() && text[i] == u'.') {
        number += '.';
        for (++i; i < text.size() && isDigit(text[i]); ++i, ++digits) {
            // Zeros after the point ahead of the first significant digit lower magnitude. In
            // "0.001" it falls to -2, since the 1 stands at 10^-3.
            if (!significant && text[i] == u'0')
                --magnitude;
            significant = significant || text[i] != u'0';
            number += char(text[i].unicode());
        }
    }
    // A lone ".", sign or other non-number gives 0 before any exponent is looked at.
    if (digits == 0)
        return 0.0;

    // The exponent belongs to the number only when at least one digit follows.
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        std::string exponent;
        if (j < text.size() && (text[j] == u'+' || text[j] == u'-'))
            exponent += char(text[j++].unicode());
        for (; j < text.size() && isDigit(text[j]); ++j)
            exponent += char(text[j].unicode());
        // "1e" and "1e+" leave the exponent out, so only "1" is converted.
        if (!exponent.empty() && exponent != "+" && exponent != "-") {
            number += 'e' + exponent;
            // Far beyond any double either way; kept small so that the sum cannot overflow.
            constexpr long long kFar = 100000;
            long long e = 0;
            const char* first = exponent.data() + (exponent.front() == '+' ? 1 : 0);
            // An exponent too long for long long fails from_chars and is taken as ±kFar by its
            // sign.
            if (std::from_chars(first, exponent.data() + exponent.size(), e).ec != std::errc())
                e = exponent.front() == '-' ? -kFar : kFar;
            // Clamping keeps magnitude a small sum, e.g. "1e400" gives 1 + 400 = 401.
            magnitude += std::clamp(e, -kFar, kFar);
        }
    }

    double value = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    // from_chars leaves value untouched when out of range, so the sign of magnitude decides:
    // "1e400" (401) gives infinity, "1e-400" (-399) gives 0.
    if (result.ec == std::errc::result_out_of_range)
        value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    // The sign is applied last, so "-0" gives negative zero.
    return negative ? -value : value;
}

QString NthField(const QString& text, const QString& separator, qsizetype n)
{
    if (n < 1)
        return {};
    if (separator.isEmpty())
        return n == 1 ? text : QString();
    qsizetype from = 0;
    // NthField("a,,b", ",", 3): field 1 ends at 1 and from becomes 2; field 2 ends at 2 and from
    // becomes 3; field 3 finds no separator and takes "b" to the end.
    for (qsizetype field = 1;; ++field) {
        const qsizetype at = text.indexOf(separator, from, Qt::CaseInsensitive);
        if (field == n)
            return text.mid(from, at < 0 ? -1 : at - from);
        // Running out of separators before field n means n is past the last field.
        if (at < 0)
            return {};
        from = at + separator.size();
    }
}

qsizetype CountFields(const QString& text, const QString& separator)
{
    if (separator.isEmpty())
        return 1;
    qsizetype count = 1;
    // Matches are counted without overlap; "a,,b" gives 3, and text with no separator, even the
    // empty text, gives 1.
    for (qsizetype at = text.indexOf(separator, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(separator, at + separator.size(), Qt::CaseInsensitive))
        ++count;
    return count;
}

QString ReplaceLineEndings(const QString& text, const QString& with)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            // A CR followed by LF consumes both, so the pair gives one `with`.
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            result += with;
        } else if (c == u'\n') {
            result += with;
        } else {
            result += c;
        }
    }
    return result;
}

QString Trim(const QString& text)
{
    return text.trimmed();
}

QString LTrim(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    return text.mid(i);
}

QString RTrim(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace())
        --end;
    return text.left(end);
}

QString Lowercase(const QString& text)
{
    return text.toLower();
}

QString Uppercase(const QString& text)
{
    return text.toUpper();
}

int Asc(const QString& text)
{
    if (text.isEmpty())
        return 0;
    // A valid pair is joined into one code point; a lone surrogate gives its own unit value.
    if (isPairAt(text, 0))
        return int(QChar::surrogateToUcs4(text[0], text[1]));
    return text[0].unicode();
}

QString Chr(int codePoint)
{
    if (codePoint < 0 || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return {};
    const char32_t c = char32_t(codePoint);
    return QString::fromUcs4(&c, 1);
}

QString Str(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // Whole values under 1e15 go through qlonglong, so 3.0 gives "3" and -0.0 gives "0". 1e20 goes
    // to to_chars and gives "1e+20".
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qlonglong>(value));
    char buffer[64];
    // to_chars without a format gives the shortest text that reads back to the same double; 64
    // bytes hold any such form.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString Str(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

qint64 leadingInteger(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        negative = text.at(i++) == QLatin1Char('-');
    quint64 magnitude = 0;
    bool overflow = false;
    // Negatives may reach 2^63, so "-9223372036854775808" reads exactly while the positive form
    // saturates.
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                   : quint64(std::numeric_limits<qint64>::max());
    for (; i < n && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
        const quint64 digit = text.at(i).unicode() - '0';
        // The test is magnitude * 10 + digit > limit, rearranged so it cannot overflow. After an
        // overflow the remaining digits are still consumed but ignored.
        if (overflow || magnitude > (limit - digit) / 10)
            overflow = true;
        else
            magnitude = magnitude * 10 + digit;
    }
    if (overflow)
        return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    // Negating in unsigned arithmetic lets 2^63 cast to the smallest qint64.
    return negative ? static_cast<qint64>(0 - magnitude) : static_cast<qint64>(magnitude);
}

qint64 realToInteger(double value)
{
    if (std::isnan(value))
        return 0;
    // 9223372036854775807.0 rounds to 2^63 as a double, so this catches every value the cast
    // cannot hold.
    if (value >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    // The cast drops the fraction toward zero: -2.7 gives -2.
    return static_cast<qint64>(value);
}

double leadingReal(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i).isSpace())
        ++i;
    // The slice starts at the sign so QLocale reads it with the number.
    const qsizetype start = i;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    const auto isDigit = [&](qsizetype k) { return k < n && text.at(k) >= QLatin1Char('0') && text.at(k) <= QLatin1Char('9'); };
    qsizetype digits = 0;
    while (isDigit(i)) {
        ++i;
        ++digits;
    }
    if (i < n && text.at(i) == QLatin1Char('.')) {
        qsizetype k = i + 1;
        while (isDigit(k)) {
            ++k;
            ++digits;
        }
        // The point is consumed only with a digit on either side: ".5" and "5." are read, while a
        // lone "." ends the number.
        if (digits > 0)
            i = k;
    }
    if (digits == 0)
        return 0;
    if (i < n && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        qsizetype k = i + 1;
        if (k < n && (text.at(k) == QLatin1Char('+') || text.at(k) == QLatin1Char('-')))
            ++k;
        // An exponent without a digit is left out: "2e+" reads 2.
        if (isDigit(k)) {
            while (isDigit(k))
                ++k;
            i = k;
        }
    }
    // The C locale: the process locale may write its decimal point otherwise.
    return QLocale::c().toDouble(text.mid(start, i - start));
}

} // namespace fw
