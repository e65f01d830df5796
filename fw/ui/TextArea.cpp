/*
 * Turns off rich-text input, so pasted or dropped text arrives plain.
 */
#include "fw/ui/TextArea.h"

namespace fw {

TextArea::TextArea(QWidget* parent) : QTextEdit(parent), Control(static_cast<QWidget&>(*this))
{
    setAcceptRichText(false);
}

}
