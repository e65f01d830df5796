#include "reports/ui/reportLogDocument.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

namespace {

QTextBlockFormat reportParagraphStyle(double tabStop)
{
    QTextBlockFormat style;
    style.setTabPositions({QTextOption::Tab(tabStop, QTextOption::LeftTab)});
    // Wrapped lines start at the tab stop; the first line 10 points in.
    style.setLeftMargin(tabStop);
    style.setTextIndent(10 - tabStop);
    return style;
}

}

namespace reportLogDocument {

QFont logFont()
{
    // Sized in pixels, as the window's points are: 23 characters then end near the
    // log's 160-point tab stop, where the messages begin.
    QFont font(QStringLiteral("Menlo"));
    font.setPixelSize(11);
    if (!QFontInfo(font).fixedPitch()) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPixelSize(11);
    }
    return font;
}

const QTextBlockFormat& headerParagraphStyle()
{
    static const QTextBlockFormat style = reportParagraphStyle(120);
    return style;
}

const QTextBlockFormat& logParagraphStyle()
{
    static const QTextBlockFormat style = reportParagraphStyle(160);
    return style;
}

void fill(QTextDocument& document, const reportLog::content& page)
{
    if (page.plain) {
        document.setPlainText(page.header);
        return;
    }
    const QString header = page.header + QStringLiteral("\n\n");
    document.clear();
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    // Every paragraph the text makes takes the format of the one it is split from, so
    // the log style is set once, before the text goes in.
    cursor.setBlockFormat(logParagraphStyle());
    cursor.insertText(header + page.log);
    // The header's lines and the empty line after them.
    const int headerBlocks = int(header.count(QLatin1Char('\n')));
    cursor.setPosition(0);
    cursor.setPosition(document.findBlockByNumber(headerBlocks - 1).position(), QTextCursor::KeepAnchor);
    cursor.setBlockFormat(headerParagraphStyle());
    cursor.endEditBlock();
}

}
