/*
 * Keeps the text as set and shows its caption form (shownCaption) as plain text.
 */
#include "fw/ui/Label.h"

#include "fw/ui/Caption.h"

namespace fw {

Label::Label(QWidget* parent) : QLabel(parent), Control(static_cast<QWidget&>(*this))
{
    setTextFormat(Qt::PlainText);
}

void Label::setText(const QString& text)
{
    text_ = text;
    QLabel::setText(shownCaption(text));
}

}
