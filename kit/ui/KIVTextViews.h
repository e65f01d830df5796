#pragma once
// The window half's text-view helpers over a framework text area.
#include <QSizeF>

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

}
