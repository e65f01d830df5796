#pragma once
// A framework text area: plain text by default (areas so often show text from the
// history, the log or another program), editable unless made read-only.
#include "fw/ui/Control.h"

#include <QString>
#include <QTextEdit>

namespace fw {

class TextArea : public QTextEdit, public Control {
public:
    explicit TextArea(QWidget* parent);

    QString Text() const { return toPlainText(); }
    void setText(const QString& text) { setPlainText(text); }
    bool ReadOnly() const { return isReadOnly(); }
    void setReadOnly(bool on) { QTextEdit::setReadOnly(on); }
};

}
