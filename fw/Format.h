#pragma once

#include <QString>

namespace fw {

// Writes a number through one of the framework's number patterns, always with
// the English separators ("," groups thousands, "." is the decimal point).
//
// The pattern is optional text, one number part and optional text. The number
// part is the run of "#", "0", "," and at most one "." around the first "#" or
// "0":
//   "#"  a digit shown only when significant: under a pattern of "#" alone, 0
//        writes no digits at all and 0.5 with "#.0" writes ".5";
//   "0"  a digit always shown; the first "0" before the point fixes the least
//        number of integer digits ("##00" writes 5 as "05"), the last "0"
//        after it the least number of decimals ("#.0##" writes 1 to 3);
//   ","  anywhere before the point groups the integer digits by three;
//   "."  the decimal point, left out when no decimal is written.
// Integer digits beyond the pattern's places are always written. The value is
// rounded half away from zero on its shortest decimal form, so 2.675 with
// "0.00" writes "2.68".
// In the text around the number part, "%" multiplies the value by 100 (once,
// however many there are), the first "+" stands for the sign of every nonzero
// value and for "+" at zero, the first "-" for the sign of a negative value
// only; every other character is copied as it is (";" starts no section). A
// negative value under a pattern without "+" or "-" is written with a leading
// "-". A value that rounds to zero is never negative ("-0" is not written).
//
// A pattern without any "#" or "0" writes `Str(number)`; a value that is not
// finite writes "INF", "-INF" or "NAN" whatever the pattern.
QString Format(double number, const QString& pattern);

} // namespace fw
