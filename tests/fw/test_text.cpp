/*
 * Tests fw text helpers with BASIC conventions: positions start at 1, and 0 means not found. Plain
 * functions count characters, with a surrogate pair as one, and their searches and compares ignore
 * case; B-suffixed ones count UTF-8 bytes and heed case. kMixed is 5 characters and 1 + 2 + 3 + 4
 * + 1 = 11 bytes. Also covered are Val, realToInteger, fields, line endings, character codes and
 * Str.
 */
#include "fw/Text.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>
#include <limits>
#include <map>

namespace {

// "é" is two UTF-8 bytes, "€" three, "😀" four bytes and a surrogate pair.
const QString kMixed = QStringLiteral("aé€😀z");

TEST(Text, EqualityIgnoresLetterCase)
{
    struct Case {
        QString a;
        QString b;
        bool equal;
    };
    // ß does not fold to SS, a null QString equals an empty one, and a trailing space makes two
    // strings differ.
    const Case cases[] = {
        {"Hello", "hELLO", true},
        {"", "", true},
        {QString(), "", true},
        {"ÉCOLE", "école", true},
        {"Straße", "STRASSE", false},
        {"abc", "abd", false},
        {"abc", "abc ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.a + " / " + c.b).toStdString());
        EXPECT_EQ(fw::eq(c.a, c.b), c.equal);
        EXPECT_EQ(fw::ne(c.a, c.b), !c.equal);
        EXPECT_EQ(fw::compare(c.a, c.b) == 0, c.equal);
    }
    // By code unit, 'B' (66) sorts before 'a' (97), yet compare puts apple first, so ordering
    // ignores case too.
    EXPECT_LT(fw::compare("apple", "Banana"), 0);
    EXPECT_GT(fw::compare("Cherry", "banana"), 0);

    std::map<QString, int, fw::TextLess> keys{{"Sleep", 1}};
    // TextLess treats keys that differ only in case as one key, so this assignment overwrites the
    // Sleep entry.
    keys["SLEEP"] = 2;
    EXPECT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys.at("sleep"), 2);
}

TEST(Text, InStrFindsCharactersIgnoringCase)
{
    struct Case {
        qsizetype start;
        QString source;
        QString find;
        qsizetype expected;
    };
    // A start of 0 or below reads as 1. A start past the end, or an empty find, gives 0. "bc" from
    // position 6 fails because it would need positions 6 and 7 of six. Z in kMixed is at 5 because
    // the emoji counts once; UTF-16 units would put it at 6.
    const Case cases[] = {
        {1, "DarkWake from Deep Idle", "wake from", 5},
        {1, "abcabc", "BC", 2},
        {3, "abcabc", "bc", 5},
        {6, "abcabc", "bc", 0},
        {0, "abc", "a", 1},
        {-5, "abc", "c", 3},
        {1, "abc", "", 0},
        {1, "", "a", 0},
        {99, "abc", "a", 0},
        {1, "ÉCOLE", "cole", 2},
        {1, kMixed, "Z", 5},
        {4, kMixed, "😀", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((QString::number(c.start) + " " + c.source + " / " + c.find).toStdString());
        EXPECT_EQ(fw::InStr(c.start, c.source, c.find), c.expected);
    }
    EXPECT_EQ(fw::InStr("Version 13.4", "version"), 1);
}

TEST(Text, InStrBFindsBytesHeedingCase)
{
    struct Case {
        qsizetype start;
        QString source;
        QString find;
        qsizetype expected;
    };
    // In kMixed, a is byte 1 and é is bytes 2–3, so € starts at 4. The 10 bytes before z put z at
    // 11. Bytes heed case, so "Bluetooth" does not match.
    const Case cases[] = {
        {1, "EC.ARPT/ wake", "EC.ARPT/", 1},
        {1, "Bluetooth", "bluetooth", 0},
        {1, "a bluetooth b", "bluetooth", 3},
        {1, kMixed, "€", 4},
        {1, kMixed, "z", 11},
        {5, "abcabc", "bc", 5},
        {7, "abcabc", "c", 0},
        {1, "abc", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.source + " / " + c.find).toStdString());
        EXPECT_EQ(fw::InStrB(c.start, c.source, c.find), c.expected);
    }
    EXPECT_EQ(fw::InStrB("xHID", "HID"), 2);
}

TEST(Text, CharacterSlices)
{
    struct Case {
        const char* what;
        QString actual;
        QString expected;
    };
    // Mid's start counts from 1, with 0 read as 1. A length of qsizetype's maximum is clamped
    // without overflow. Counts are in characters, so the emoji's surrogate pair stays whole.
    const Case cases[] = {
        {"Left", fw::Left("/private/var", 9), "/private/"},
        {"Left past end", fw::Left("abc", 10), "abc"},
        {"Left zero", fw::Left("abc", 0), ""},
        {"Left negative", fw::Left("abc", -1), ""},
        {"Left pair", fw::Left(kMixed, 4), "aé€😀"},
        {"Right", fw::Right("system.prefPane", 9), ".prefPane"},
        {"Right past end", fw::Right("abc", 5), "abc"},
        {"Right zero", fw::Right("abc", 0), ""},
        {"Right pair", fw::Right(kMixed, 2), "😀z"},
        {"Mid rest", fw::Mid("abcdef", 3), "cdef"},
        {"Mid length", fw::Mid("abcdef", 2, 3), "bcd"},
        {"Mid start 0", fw::Mid("abcdef", 0, 2), "ab"},
        {"Mid past end", fw::Mid("abc", 5), ""},
        {"Mid long", fw::Mid("abc", 2, 100), "bc"},
        {"Mid huge", fw::Mid("abc", 2, std::numeric_limits<qsizetype>::max()), "bc"},
        {"Mid zero length", fw::Mid("abc", 2, 0), ""},
        {"Mid pair", fw::Mid(kMixed, 4, 1), "😀"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.actual, c.expected);
    }
    EXPECT_EQ(fw::Len(kMixed), 5);
    EXPECT_EQ(fw::Len(""), 0);
}

TEST(Text, ByteSlices)
{
    struct Case {
        const char* what;
        QString actual;
        QString expected;
    };
    // The date fills bytes 1–10 and the time bytes 12–23, so powerd starts at byte 25.
    const QString line = "2024-03-01 07:12:55.123 powerd";
    // LeftB of 2 cuts é after its first byte, which decodes to U+FFFD, while LeftB of 3 takes é
    // whole.
    const Case cases[] = {
        {"fifth byte", fw::MidB(line, 5, 1), "-"},
        {"date", fw::LeftB(line, 10), "2024-03-01"},
        {"tail", fw::RightB(line, 6), "powerd"},
        {"rest", fw::MidB(line, 25), "powerd"},
        {"short line", fw::MidB("abc", 5, 1), ""},
        {"whole char", fw::LeftB(kMixed, 3), "aé"},
        {"three-byte char", fw::MidB(kMixed, 4, 3), "€"},
        {"cut through a char", fw::LeftB(kMixed, 2), QString("a") + QChar(0xFFFD)},
        {"right past end", fw::RightB(kMixed, 99), kMixed},
        {"negative", fw::LeftB("abc", -1), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.actual, c.expected);
    }
    EXPECT_EQ(fw::LenB(kMixed), 11);
    EXPECT_EQ(fw::LenB(""), 0);
}

TEST(Text, Replacements)
{
    struct Case {
        const char* what;
        QString actual;
        QString expected;
    };
    // Replace changes only the first match and ReplaceAll every match, both ignoring case. Matches
    // are found left to right without overlap, and inserted text is never searched again: "aaa"
    // becomes six a's, and "aaaa" with "aa" becomes "bb".
    const Case cases[] = {
        {"first only, any case", fw::Replace("Version 13 version", "VERSION", "macOS"), "macOS 13 version"},
        {"not found", fw::Replace("abc", "x", "y"), "abc"},
        {"empty find", fw::Replace("abc", "", "y"), "abc"},
        {"all, any case", fw::ReplaceAll("<appName> and <APPNAME>", "<appname>", "Nocturo"), "Nocturo and Nocturo"},
        {"all, no rescan", fw::ReplaceAll("aaa", "a", "aa"), "aaaaaa"},
        {"all, no overlap", fw::ReplaceAll("aaaa", "aa", "b"), "bb"},
        {"all, empty find", fw::ReplaceAll("abc", "", "-"), "abc"},
        {"non-ASCII case", fw::Replace("CAFÉ au lait", "café", "tea"), "tea au lait"},
        {"bytes heed case", fw::ReplaceB("Bluetooth bluetooth", "bluetooth", "BT"), "Bluetooth BT"},
        {"bytes, all", fw::ReplaceAllB("a.b.A.b", ".b", "!"), "a!.A!"},
        {"bytes, empty find", fw::ReplaceAllB("abc", "", "-"), "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.actual, c.expected);
    }
}

TEST(Text, PrefixAndSuffixTests)
{
    struct Case {
        QString text;
        QString part;
        Qt::CaseSensitivity cs;
        bool starts;
        bool ends;
    };
    // An empty part starts and ends every text, a null QString included, and a part longer than
    // the text never matches.
    const Case cases[] = {
        {"app<application.x", "APP<APPLICATION.", Qt::CaseInsensitive, true, false},
        {"Foo.prefPane", ".PREFPANE", Qt::CaseInsensitive, false, true},
        {"Foo.prefPane", ".PREFPANE", Qt::CaseSensitive, false, false},
        {"Foo.prefPane", "Foo", Qt::CaseSensitive, true, false},
        {"abc", "", Qt::CaseInsensitive, true, true},
        {QString(), "", Qt::CaseSensitive, true, true},
        {"", "a", Qt::CaseInsensitive, false, false},
        {"ab", "abc", Qt::CaseInsensitive, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.text + " / " + c.part).toStdString());
        EXPECT_EQ(fw::StartsWith(c.text, c.part, c.cs), c.starts);
        EXPECT_EQ(fw::EndsWith(c.text, c.part, c.cs), c.ends);
    }
}

TEST(Text, ValReadsTheLeadingNumber)
{
    struct Case {
        QString text;
        double expected;
    };
    // Val skips leading spaces and tabs, takes a sign only when it touches the digits, and stops
    // at the first character that cannot continue the number. A comma ends it, an exponent without
    // digits is dropped, and &h starts hex. Overflow gives ±infinity and underflow gives 0. A zero
    // mantissa stays 0 even with a huge exponent.
    const Case cases[] = {
        {"42", 42},
        {"  405 coreaudiod", 405},
        {"\t7", 7},
        {"-3.5abc", -3.5},
        {"+2", 2},
        {".5", 0.5},
        {"5.", 5},
        {"1e3", 1000},
        {"2.5E-1x", 0.25},
        {"7e", 7},
        {"7e+", 7},
        {"7ex", 7},
        {"1,234", 1},
        {"12:30", 12},
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {".", 0},
        {"- 3", 0},
        {"&hFF", 255},
        {"&h1g", 1},
        {"&h", 0},
        {"1e999", std::numeric_limits<double>::infinity()},
        {"-1e999", -std::numeric_limits<double>::infinity()},
        {"1e-999", 0},
        {"0.000e999", 0},
        {"1e9223372036854775807", std::numeric_limits<double>::infinity()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(fw::Val(c.text), c.expected);
    }
}

TEST(Text, RealToIntegerDropsTheFractionAndClampsAtTheEnds)
{
    struct Case {
        double value;
        qint64 expected;
    };
    // Truncation goes toward zero. Converting NaN, infinities or 1e20 straight to qint64 is
    // undefined in C++, so these cases pin 0 and the qint64 limits.
    const Case cases[] = {
        {3.9, 3},
        {-3.9, -3},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {1e20, std::numeric_limits<qint64>::max()},
        {-1e20, std::numeric_limits<qint64>::min()},
        {std::numeric_limits<double>::infinity(), std::numeric_limits<qint64>::max()},
        {-std::numeric_limits<double>::infinity(), std::numeric_limits<qint64>::min()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(fw::realToInteger(c.value), c.expected);
    }
}

TEST(Text, FieldsAreThePiecesBetweenSeparators)
{
    struct Case {
        QString text;
        QString separator;
        qsizetype count;
        QStringList fields;  // fields 1..count
    };
    // The count is the number of separators plus one, so empty text has one empty field. "aXbxc"
    // gives three fields, so separators match without case. "aaa" on "aa" consumes the first two
    // a's, leaving "" and "a". An empty separator keeps the whole text as field 1.
    const Case cases[] = {
        {"UUID\t3\t9", "\t", 3, {"UUID", "3", "9"}},
        {"", "\t", 1, {""}},
        {"a", ",", 1, {"a"}},
        {"a,", ",", 2, {"a", ""}},
        {",a", ",", 2, {"", "a"}},
        {"a  b", " ", 3, {"a", "", "b"}},
        {"0x4=USB", "=", 2, {"0x4", "USB"}},
        {"aXbxc", "x", 3, {"a", "b", "c"}},
        {"a::b", "::", 2, {"a", "b"}},
        {"aaa", "aa", 2, {"", "a"}},
        {"abc", "", 1, {"abc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.text + " / " + c.separator).toStdString());
        EXPECT_EQ(fw::CountFields(c.text, c.separator), c.count);
        for (qsizetype n = 1; n <= c.count; ++n)
            EXPECT_EQ(fw::NthField(c.text, c.separator, n), c.fields.at(n - 1)) << "field " << n;
        // Field 0, or any field past the count, gives an empty string.
        EXPECT_EQ(fw::NthField(c.text, c.separator, 0), "");
        EXPECT_EQ(fw::NthField(c.text, c.separator, c.count + 1), "");
    }
}

TEST(Text, LineEndingsAndTrimming)
{
    struct Case {
        const char* what;
        QString actual;
        QString expected;
    };
    // CR LF counts as one line end, but LF followed by CR, like two CRs, counts as two. Trim
    // strips spaces, tabs, CR and LF, and LTrim and RTrim each strip one side.
    const Case cases[] = {
        {"mixed line ends", fw::ReplaceLineEndings("a\r\nb\rc\nd", "\n"), "a\nb\nc\nd"},
        {"CR CR", fw::ReplaceLineEndings("a\r\rb", "|"), "a||b"},
        {"LF CR is two", fw::ReplaceLineEndings("a\n\rb", "|"), "a||b"},
        {"trailing", fw::ReplaceLineEndings("a\r\n", "<br>"), "a<br>"},
        {"none", fw::ReplaceLineEndings("abc", "\n"), "abc"},
        {"Trim", fw::Trim(" \t a b \r\n"), "a b"},
        {"LTrim", fw::LTrim(" \t a b \n"), "a b \n"},
        {"RTrim", fw::RTrim(" \t a b \n"), " \t a b"},
        {"Trim blank only", fw::Trim("  \t"), ""},
        {"RTrim empty", fw::RTrim(""), ""},
        {"Lowercase", fw::Lowercase("SLEEP Éé"), "sleep éé"},
        {"Uppercase", fw::Uppercase("wake éÉ"), "WAKE ÉÉ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.actual, c.expected);
    }
}

TEST(Text, CharacterCodes)
{
    struct Case {
        QString text;
        int code;
    };
    // Asc returns the first character's code point, joining a surrogate pair into 0x1F600, and 0
    // for empty text.
    const Case cases[] = {
        {QString(QChar(27)), 27},
        {"A", 65},
        {"é", 0xE9},
        {"😀x", 0x1F600},
        {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(fw::Asc(c.text), c.code);
        if (c.code != 0)
            EXPECT_EQ(fw::Chr(c.code), fw::Left(c.text, 1));
    }
    EXPECT_EQ(fw::Chr(9), "\t");
    // Chr(0) is a one-character string holding NUL, not an empty one. Negative codes, the
    // surrogate 0xD800 and anything past 0x10FFFF give empty text.
    EXPECT_EQ(fw::Chr(0).size(), 1);
    EXPECT_EQ(fw::Chr(-1), "");
    EXPECT_EQ(fw::Chr(0xD800), "");
    EXPECT_EQ(fw::Chr(0x110000), "");
}

TEST(Text, StrWritesNumbers)
{
    struct Case {
        QString actual;
        QString expected;
    };
    // Doubles are written in shortest round-trip form: 0.1 + 0.2 keeps its last digits, -0.0
    // prints as 0, and only 1e20 switches to exponent form. -9007199254740993 is -(2^53 + 1),
    // which no double holds, so exact output shows integers are formatted without going through
    // double.
    const Case cases[] = {
        {fw::Str(3.0), "3"},
        {fw::Str(-0.0), "0"},
        {fw::Str(60.0), "60"},
        {fw::Str(2.5), "2.5"},
        {fw::Str(-0.1), "-0.1"},
        {fw::Str(0.1 + 0.2), "0.30000000000000004"},
        {fw::Str(123456789012345.0), "123456789012345"},
        {fw::Str(1e20), "1e+20"},
        {fw::Str(std::numeric_limits<double>::infinity()), "INF"},
        {fw::Str(-std::numeric_limits<double>::infinity()), "-INF"},
        {fw::Str(std::nan("")), "NAN"},
        {fw::Str(42), "42"},
        {fw::Str(qint64(-9007199254740993)), "-9007199254740993"},
        {fw::Str(quint64(18446744073709551615ULL)), "18446744073709551615"},
        {fw::Str(true), "True"},
        {fw::Str(false), "False"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(c.actual, c.expected);
    }
}

} // namespace
