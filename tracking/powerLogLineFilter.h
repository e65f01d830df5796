#pragma once
// Finds the lines of a captured power log that may be of a kind the power log parser
// acts on, so that the parser reads only those and passes over the others (most of a
// night's lines) at the speed of a byte scan, straight from the log's UTF-16 text.
//
// Every text the parser looks for holds one of the anchors: a character and the one two
// places after it, chosen to be rare elsewhere in the daemon's lines. A line is handed
// over when it holds an anchor; a line without one cannot be of a kind. Lines are split at
// line feeds and numbered from the number given for the first.
#include <QStringView>
#include <QtGlobal>

#include <string_view>

class powerLogLineFilter {
public:
    static constexpr std::string_view kAnchors[] = {"Req", "Bat", "Pow", "epW"};

    powerLogLineFilter(QStringView text, qint64 firstLine);

    // The next line that holds an anchor (without its line feed) and its number; false
    // once the text is used up.
    bool next(QStringView& line, qint64& number);

    // The number of the line that follows the text: the first line's number plus the
    // text's line feeds. Known once next() has returned false.
    qint64 lineAfter() const { return line_; }

    // Tests only: the widest vectors to use, in bits (256, 128 or 0 for none); the CPU
    // may offer fewer. 256 is the default.
    static void setVectorBitsForTesting(int bits);

private:
    bool take(const char16_t* hit, QStringView& line, qint64& number);
    const char16_t* skipSSE2();
    const char16_t* skipAVX2();

    const char16_t* at_;
    const char16_t* const end_;
    const char16_t* lineStart_;
    qint64 line_;
};
