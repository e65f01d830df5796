#pragma once
// The window half's text-view helpers over a framework text area: batch edits,
// attributed text, links and the size of the laid-out text.
#include "bridge/nsAppKit.h"
#include "bridge/nsText.h"

#include <QSizeF>
#include <QString>

class QFont;
class QTextEdit;

namespace fw {
class TextArea;
}

namespace KIV {

// The text view behind the area: the area itself.
QTextEdit* NSTextView(fw::TextArea& area);
// Open and close one batch edit of the area's text, so that it is laid out once.
// Batches nest; each beginEditing needs its endEditing.
void beginEditing(fw::TextArea& area);
void endEditing(fw::TextArea& area);
// The size of the laid-out text, without the area's margins. An area not yet in a
// window is logged and answers its own size.
QSizeF contentSize(fw::TextArea& area);

// A new attributed string of the text in the font, in the colour and with the paragraph
// style (each of the last two only when given). Without a font it logs and answers nil.
ns::Ref<ns::AttributedString> NSAttributedString(const QString& text, const QFont* font, const ns::Color* color,
                                                 const ns::ParagraphStyle* paragraphStyle);
// Appends the string, with its attributes, at the end of the area's text (the text
// storage's appendAttributedString:); nil appends nothing.
void appendAttributedString(fw::TextArea& area, const ns::AttributedString* string);

// Turns the web addresses in the area's text ("http://", "https://", "ftp://" and
// "www." ones) into links that open in the desktop's browser when clicked. Addresses
// that are links already stay as they are; the area's read-only state and its
// modified flag are kept.
void updateLinks(fw::TextArea& area);

}
