#pragma once
// A framework push button: its caption follows the framework's rule ("&&" shows as one
// "&", no mnemonic), Return does not press it unless it is made the default button, and a
// click raises ActionHandler.
#include "fw/ui/Control.h"

#include <QPushButton>
#include <QString>

#include <functional>

namespace fw {

class PushButton : public QPushButton, public Control {
public:
    explicit PushButton(QWidget* parent);

    // The caption as the program set it; QPushButton::text() is what Qt is given.
    QString text() const { return caption_; }
    void setText(const QString& caption);

    // The button's Action. An exception from it goes to fw::reportUnhandledException: it
    // must not unwind through Qt's event dispatch.
    std::function<void()> ActionHandler;

private:
    QString caption_;
};

}
