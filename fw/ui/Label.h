#pragma once
// A framework label. Its text is shown as plain text, since labels so often show text
// from the history, the log or another program; a caller that means markup sets another
// format with setTextFormat. "&&" in the text appears as one "&".
#include "fw/ui/Control.h"

#include <QLabel>
#include <QString>

namespace fw {

class Label : public QLabel, public Control {
public:
    explicit Label(QWidget* parent);

    // The text as the program set it, "&&" and all; QLabel::text() is what is shown.
    QString text() const { return text_; }
    void setText(const QString& text);

private:
    QString text_;
};

}
