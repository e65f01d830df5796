/*
 * Tests the release-notes markup. Each line's start chooses its kind and the text kept: "---"
 * alone, one to four "#" and a space, "^", "=" or "*". Anything else, HTML included, is plain.
 * Rendering replaces the earlier contents of the document.
 */
#include "update/ReleaseNotes.h"

#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

TEST(ReleaseNotesMarkup, TheLineStartDecidesItsKind)
{
    using K = NotesLineKind;
    struct Case {
        QString line;
        K kind;
        QString text;
    };
    // "---" counts only when it is the whole line; a heading needs a space after its "#"s, so
    // "#word" and five "#"s stay plain; "= " takes one character as the number and drops the next,
    // so "= 12 word" gives "1", a tab and " word".
    const Case cases[] = {
        {"---", K::separator, ""},
        {" ---", K::plain, " ---"},
        {"--- ", K::plain, "--- "},
        {"# One", K::heading1, "One"},
        {"## Two", K::heading2, "Two"},
        {"### Three", K::heading3, "Three"},
        {"#### Four", K::heading4, "Four"},
        {"#word", K::plain, "#word"},
        {"##### five", K::plain, "##### five"},
        {"# ", K::heading1, ""},
        {"^ small print", K::small, "small print"},
        {"= 1 First", K::numbered, "1\tFirst"},
        {"= 12 word", K::numbered, "1\t word"},
        {"= 1", K::numbered, "1\t"},
        {"* point", K::bulleted, " \u2022\tpoint"},
        {"* ", K::bulleted, " \u2022\t"},
        {"", K::plain, ""},
        {"<b>not markup</b>", K::plain, "<b>not markup</b>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const std::vector<NotesLine> lines = releaseNotesLines(c.line);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines.front().kind, c.kind);
        EXPECT_EQ(lines.front().text, c.text);
    }
}

TEST(ReleaseNotesRendering, HeadingsBySizeListsHangingAndNothingReadAsHtml)
{
    QTextDocument document;
    QFont regular;
    regular.setPointSizeF(13);
    renderReleaseNotes(document, "old notes", regular, Qt::black, Qt::gray);
    // The second call must replace the first notes; the separator line accounts for the three
    // empty blocks between the plain line and "Four".
    renderReleaseNotes(document, "# Title\n* item\nplain <b>x</b>\n---\n#### Four", regular, Qt::black, Qt::gray);
    QStringList texts;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        texts << block.text();
    EXPECT_EQ(texts, (QStringList{"Title", " \u2022\titem", "plain <b>x</b>", "", "", "", "Four"}))
        << "the earlier notes are gone and markup is shown as text";
    const QTextBlock title = document.begin();
    // With a 13-point base font, a first-level heading comes out at 22 points.
    EXPECT_EQ(title.charFormat().font().pointSizeF(), 22);
    const QTextBlock item = title.next();
    // A negative first-line indent makes the bullet hang to the left of the item's wrapped lines.
    EXPECT_EQ(item.blockFormat().textIndent(), -23);
    EXPECT_EQ(item.next().blockFormat().textIndent(), 0) << "the list style does not carry over";
    EXPECT_EQ(document.lastBlock().charFormat().font().weight(), QFont::Medium);
}

}
