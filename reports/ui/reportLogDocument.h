#pragma once
// Puts a filter page into the log area's document. A styled page is the header, two
// line ends and the log, in the log font, every line a paragraph: a header line shows
// its value at the header's tab stop (120 points), a log entry's wrapped remainder and
// its continuation lines start at the log's (160 points); both begin 10 points in.
// Logs run to hundreds of thousands of lines, so the text goes in as plain text in one
// piece and the paragraph formats are set over whole ranges, once.
#include "reports/reportLog.h"

#include <QFont>
#include <QTextBlockFormat>

class QTextDocument;

namespace reportLogDocument {

// The log font: Menlo at 11 points, or the desktop's fixed-width font where there is
// no Menlo.
QFont logFont();
// The two paragraph styles, made once and shared by every viewer.
const QTextBlockFormat& headerParagraphStyle();
const QTextBlockFormat& logParagraphStyle();

// Replaces the document's text with the page; the document keeps its default font.
void fill(QTextDocument& document, const reportLog::content& page);

}
