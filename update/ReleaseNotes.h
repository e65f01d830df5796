#pragma once
// The release notes' line markup ("# " to "#### " headings, "^ " small print, "= " and
// "* " list items, "---" separators) and its rendering into a text document.
#include <QColor>
#include <QFont>
#include <QString>

#include <vector>

class QTextDocument;

enum class NotesLineKind { separator, heading1, heading2, heading3, heading4, small, numbered, bulleted, plain };

struct NotesLine {
    NotesLineKind kind = NotesLineKind::plain;
    QString text;  // as drawn; a list item's marker, a tab and its text
};

std::vector<NotesLine> releaseNotesLines(const QString& notes);

// Fills the document with the notes as plain-text runs (no markup of the feed is ever
// read as HTML): headings by size, small print, list items hanging at 23 points, and a
// rule for each separator. The document is emptied first.
void renderReleaseNotes(QTextDocument& document, const QString& notes, const QFont& regular, const QColor& text,
                        const QColor& rule);
