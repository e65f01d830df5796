#pragma once
// A framework one-line text field: TextChangeHandler is raised whenever its text changes,
// by typing or by code.
#include "fw/ui/Control.h"

#include <QLineEdit>

#include <functional>

namespace fw {

class TextField : public QLineEdit, public Control {
public:
    explicit TextField(QWidget* parent);

    // An exception from it goes to fw::reportUnhandledException.
    std::function<void()> TextChangeHandler;
};

}
