/*
 * Turns line-based release-note markup into a styled QTextDocument. releaseNotesLines classifies
 * each line by its prefix and strips the marker. renderReleaseNotes then gives each kind a font
 * and a block format and writes every block through one cursor inside a single edit block.
 */
#include "update/ReleaseNotes.h"

#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// In points, this is both the list tab stop and the hanging indent, so wrapped list lines line up
// with the text after the marker.
constexpr double kListIndent = 23;

}

std::vector<NotesLine> releaseNotesLines(const QString& notes)
{
    std::vector<NotesLine> lines;
    // Only "\n" splits lines, so a trailing "\r" stays in the text.
    for (const QString& line : notes.split(QLatin1Char('\n'))) {
        // The order of the tests matters. "#" followed by anything other than one to four hashes
        // and a space, such as "#tag" or "##### x", becomes plain text with its hashes kept.
        if (line == QLatin1String("---"))
            lines.push_back({NotesLineKind::separator, {}});
        else if (line.startsWith(QLatin1String("# ")))
            lines.push_back({NotesLineKind::heading1, line.mid(2)});
        else if (line.startsWith(QLatin1String("## ")))
            lines.push_back({NotesLineKind::heading2, line.mid(3)});
        else if (line.startsWith(QLatin1String("### ")))
            lines.push_back({NotesLineKind::heading3, line.mid(4)});
        else if (line.startsWith(QLatin1String("#### ")))
            lines.push_back({NotesLineKind::heading4, line.mid(5)});
        else if (line.startsWith(QLatin1String("#")))
            lines.push_back({NotesLineKind::plain, line});
        else if (line.startsWith(QLatin1String("^ ")))
            lines.push_back({NotesLineKind::small, line.mid(2)});
        else if (line.startsWith(QLatin1String("= ")))
            lines.push_back({NotesLineKind::numbered, line.mid(2, 1) + QLatin1Char('\t') + line.mid(4)});
        else if (line.startsWith(QLatin1String("* ")))
            lines.push_back({NotesLineKind::bulleted, QStringLiteral(" \u2022\t") + line.mid(2)});
        else
            lines.push_back({NotesLineKind::plain, line});
    }
    return lines;
}

void renderReleaseNotes(QTextDocument& document, const QString& notes, const QFont& regular, const QColor& text,
                        const QColor& rule)
{
    document.clear();
    document.setDocumentMargin(6);
    QTextCursor cursor(&document);
    cursor.beginEditBlock();

    // Sizes are in points. Small text is 2 below the regular size and never below 1; a regular
    // size of 13 gives 11.
    auto fontOf = [&](NotesLineKind kind) {
        QFont font = regular;
        switch (kind) {
        case NotesLineKind::heading1: font.setPointSizeF(22); break;
        case NotesLineKind::heading2: font.setPointSizeF(17); break;
        case NotesLineKind::heading3: font.setPointSizeF(15); break;
        case NotesLineKind::heading4:
            font.setPointSizeF(13);
            font.setWeight(QFont::Medium);
            break;
        case NotesLineKind::small: font.setPointSizeF(std::max(1.0, regular.pointSizeF() - 2)); break;
        default: break;
        }
        return font;
    };

    QTextBlockFormat plainBlock;
    plainBlock.setLeftMargin(20);
    plainBlock.setRightMargin(20);
    // The left margin of 20 + 23 = 43 with a text indent of -23 starts the first line at 20, and
    // the tab at 23 moves the text to 43, where wrapped lines begin.
    QTextBlockFormat listBlock = plainBlock;
    listBlock.setTabPositions({QTextOption::Tab(kListIndent, QTextOption::LeftTab)});
    listBlock.setLeftMargin(20 + kListIndent);
    listBlock.setTextIndent(-kListIndent);
    listBlock.setBottomMargin(5);
    QTextBlockFormat ruleBlock = plainBlock;
    // The rule is an otherwise empty block drawn as a full-width horizontal ruler.
    ruleBlock.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
    QTextCharFormat ruleChars;
    ruleChars.setForeground(rule);

    // The cleared document already holds one empty block. The first line reuses it, so no blank
    // block leads the document.
    bool first = true;
    auto newBlock = [&](const QTextBlockFormat& format, const QTextCharFormat& chars) {
        if (first) {
            cursor.setBlockFormat(format);
            cursor.setBlockCharFormat(chars);
            first = false;
        } else {
            cursor.insertBlock(format, chars);
        }
    };

    for (const NotesLine& line : releaseNotesLines(notes)) {
        if (line.kind == NotesLineKind::separator) {
            // Empty plain blocks before and after the rule give it space.
            newBlock(plainBlock, ruleChars);
            newBlock(ruleBlock, ruleChars);
            newBlock(plainBlock, ruleChars);
            continue;
        }
        QTextCharFormat chars;
        chars.setFont(fontOf(line.kind));
        chars.setForeground(text);
        const bool list = line.kind == NotesLineKind::numbered || line.kind == NotesLineKind::bulleted;
        newBlock(list ? listBlock : plainBlock, chars);
        // Passing the format here as well styles the inserted text, not only the block.
        cursor.insertText(line.text, chars);
    }
    cursor.endEditBlock();
}
