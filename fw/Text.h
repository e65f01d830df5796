#pragma once

#include <QString>

#include <concepts>
#include <type_traits>

// The desktop framework's text semantics on QString.
//
// Ordinary text comparison, searching and replacing ignore letter case; the
// functions ending in "B" work on the UTF-8 bytes of a text and heed case.
// Positions count from 1 and 0 means "not found". Character positions and
// lengths count Unicode code points (a surrogate pair is one character), byte
// positions count UTF-8 bytes.
namespace fw {

// Equality and ordering as the framework compares texts: letter case ignored.
bool eq(const QString& a, const QString& b);
bool ne(const QString& a, const QString& b);
int compare(const QString& a, const QString& b);

// Ordering for maps and sets whose text keys compare as the framework's do.
struct TextLess {
    bool operator()(const QString& a, const QString& b) const { return compare(a, b) < 0; }
};

// Position of the first `find` at or after character `start` (letter case
// ignored), or 0. An empty `find` is never found.
qsizetype InStr(const QString& source, const QString& find);
qsizetype InStr(qsizetype start, const QString& source, const QString& find);
// The same on UTF-8 bytes, letter case heeded.
qsizetype InStrB(const QString& source, const QString& find);
qsizetype InStrB(qsizetype start, const QString& source, const QString& find);

// Counts below 1 give the empty text; counts past the end stop at the end.
QString Left(const QString& text, qsizetype count);
QString Right(const QString& text, qsizetype count);
QString Mid(const QString& text, qsizetype start);
QString Mid(const QString& text, qsizetype start, qsizetype length);
qsizetype Len(const QString& text);

// Byte forms. A cut through a multi-byte character leaves U+FFFD for the
// partial character, since a QString cannot hold broken UTF-8.
QString LeftB(const QString& text, qsizetype count);
QString RightB(const QString& text, qsizetype count);
QString MidB(const QString& text, qsizetype start);
QString MidB(const QString& text, qsizetype start, qsizetype length);
qsizetype LenB(const QString& text);

// Replace changes the first occurrence only, ReplaceAll every one (left to
// right, not overlapping). Both ignore letter case; the B forms heed it. An
// empty `find` leaves the text unchanged.
QString Replace(const QString& source, const QString& find, const QString& replacement);
QString ReplaceAll(const QString& source, const QString& find, const QString& replacement);
QString ReplaceB(const QString& source, const QString& find, const QString& replacement);
QString ReplaceAllB(const QString& source, const QString& find, const QString& replacement);

// An empty prefix or suffix always matches.
bool StartsWith(const QString& text, const QString& prefix, Qt::CaseSensitivity cs = Qt::CaseInsensitive);
bool EndsWith(const QString& text, const QString& suffix, Qt::CaseSensitivity cs = Qt::CaseInsensitive);

// The leading number of a text: white space skipped, then an optional sign,
// digits with an optional decimal point and an optional exponent, or "&h" and
// hexadecimal digits. Reading stops at the first character that cannot belong
// to the number; a text that does not begin with one gives 0. Always uses "."
// as the decimal point, whatever the locale.
double Val(const QString& text);

// The leading number of a text as SQLite and the user defaults read one when they
// convert a text: blanks, a sign and decimal digits for an integer (a fraction or an
// exponent ends it; too many digits give the largest integer of that sign), plus a
// fraction and an exponent for a real. Unlike Val, no "&h". A text without one reads 0.
qint64 leadingInteger(const QString& text);
double leadingReal(const QString& text);

// A real as SQLite and the user defaults turn one into an integer: the fraction
// dropped, NaN gives 0, a real beyond the integer range gives the nearest end.
qint64 realToInteger(double value);

// Fields are the pieces between separators (found ignoring letter case), so a
// text with k separators has k + 1 fields and the empty text has one empty
// field; readers of a split log rely on that ("an empty log is line 0").
// A field number outside 1..CountFields gives the empty text. With an empty
// separator the whole text is the one field.
QString NthField(const QString& text, const QString& separator, qsizetype n);
qsizetype CountFields(const QString& text, const QString& separator);

// Every CR LF, lone CR and lone LF becomes `with`.
QString ReplaceLineEndings(const QString& text, const QString& with);

// Remove white space (blanks, tabs, line ends and other Unicode spaces).
QString Trim(const QString& text);
QString LTrim(const QString& text);
QString RTrim(const QString& text);

QString Lowercase(const QString& text);
QString Uppercase(const QString& text);

// Code point of the first character, 0 for the empty text.
int Asc(const QString& text);
// The one-character text of a code point; the empty text for a value that is
// no Unicode scalar value (negative, a surrogate, above U+10FFFF).
QString Chr(int codePoint);

// The general text form of a number: whole reals without a fraction ("3", not
// "3.0"), other reals with the shortest digits that read back to the same
// value ("0.1", "1e+20"), "INF", "-INF" and "NAN" for the non-finite ones.
QString Str(double value);
QString Str(bool value);  // "True" or "False"
template <std::integral T>
    requires(!std::same_as<T, bool>)
QString Str(T value)
{
    if constexpr (std::is_signed_v<T>)
        return QString::number(static_cast<qlonglong>(value));
    else
        return QString::number(static_cast<qulonglong>(value));
}

} // namespace fw
