/*
 * Checks powerLogLineFilter, which yields the numbered lines of a text that hold an anchor,
 * against a plain character-by-character scan. filtered drains the filter through next() and can
 * also read lineAfter(). expected walks the split lines and marks each one in which an anchor's
 * first and third characters stand two places apart, even when the third lies past that line's
 * end. Both tests run once for each vector width the fixture sets.
 */
#include "tracking/powerLogLineFilter.h"

#include <QString>
#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

namespace {

using foundLines = std::vector<std::pair<qint64, QString>>;

// Collects each line the filter yields with its number, then optionally the number the filter
// reports after its last line.
foundLines filtered(const QString& text, qint64 firstLine, qint64* lineAfter = nullptr)
{
    powerLogLineFilter filter(text, firstLine);
    foundLines found;
    QStringView line;
    qint64 number = 0;
    while (filter.next(line, number))
        found.emplace_back(number, line.toString());
    if (lineAfter)
        *lineAfter = filter.lineAfter();
    return found;
}

// The lines in which an anchor begins, one character at a time.
foundLines expected(const QString& text, qint64 firstLine)
{
    foundLines found;
    const QStringList lines = text.split(u'\n');
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The bound is text.size(), not the line's end, so an anchor may begin on one line and end
        // on the next; the line where it begins still counts.
        for (qsizetype at = lineStart; at < lineStart + lines[i].size() && at + 2 < text.size(); ++at) {
            bool anchored = false;
            for (const std::string_view anchor : powerLogLineFilter::kAnchors)
                anchored = anchored || (text[at] == QLatin1Char(anchor[0]) && text[at + 2] == QLatin1Char(anchor[2]));
            if (anchored) {
                found.emplace_back(firstLine + i, lines[i]);
                break;
            }
        }
        // The +1 steps over the line feed that split() removed.
        lineStart += lines[i].size() + 1;
    }
    return found;
}

// Each test runs with the widest vectors, with 128-bit ones and without any.
class PowerLogLineFilter : public ::testing::TestWithParam<int> {
protected:
    PowerLogLineFilter() { powerLogLineFilter::setVectorBitsForTesting(GetParam()); }
    // Restores 256 so a width set here does not carry into later tests.
    ~PowerLogLineFilter() override { powerLogLineFilter::setVectorBitsForTesting(256); }
};

TEST_P(PowerLogLineFilter, FindsAnAnchorAtEveryPlace)
{
    // Every anchor at every position of texts of every length up to several vector
    // widths, with line feeds around it.
    for (qsizetype length = 0; length <= 100; ++length) {
        QString filler(length, u'x');
        // Line feeds at 5, 14, 23 and so on put anchors next to and across line ends.
        for (qsizetype at = 5; at < length; at += 9)
            filler[at] = u'\n';
        qint64 lineAfter = 0;
        EXPECT_TRUE(filtered(filler, 3, &lineAfter).empty());
        // With no anchor nothing is found, yet the number after the text still counts every line
        // feed.
        EXPECT_EQ(lineAfter, 3 + filler.count(u'\n'));
        for (const std::string_view anchor : powerLogLineFilter::kAnchors) {
            for (qsizetype at = 0; at + 2 < length; ++at) {
                QString text = filler;
                text[at] = QLatin1Char(anchor[0]);
                text[at + 2] = QLatin1Char(anchor[2]);
                SCOPED_TRACE(text.toStdString());
                EXPECT_EQ(filtered(text, 3), expected(text, 3));
            }
        }
    }
}

TEST_P(PowerLogLineFilter, HandsOverTheSameLinesAsACharacterByCharacterReading)
{
    // Characters whose low byte is an anchor's or a line feed must not pass for one.
    const char16_t alphabet[] = {u'R', u'q', u'B', u't', u'P', u'w', u'e', u'W', u'\n', u'x', u' ', u'é',
                                 u'蓝', 0xD83D, 0x0152, 0x2071, 0x010A, 0x0142, 0x0174, 0xFF57};
    // A fixed seed makes the 3000 rounds the same on every run.
    std::mt19937 random(20240501);
    std::uniform_int_distribution<qsizetype> lengths(0, 400);
    std::uniform_int_distribution<std::size_t> letters(0, std::size(alphabet) - 1);
    for (int round = 0; round < 3000; ++round) {
        QString text(lengths(random), Qt::Uninitialized);
        for (QChar& c : text)
            c = QChar(alphabet[letters(random)]);
        SCOPED_TRACE(round);
        qint64 lineAfter = 0;
        ASSERT_EQ(filtered(text, 0, &lineAfter), expected(text, 0));
        ASSERT_EQ(lineAfter, text.count(u'\n'));
    }
}

INSTANTIATE_TEST_SUITE_P(VectorBits, PowerLogLineFilter, ::testing::Values(256, 128, 0));

}
