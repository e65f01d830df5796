#pragma once
// A framework check box: its caption follows the framework's rule ("&&" shows as one
// "&", no mnemonic), Value is whether it is checked, and ActionHandler is raised after
// every change of Value, whether the user clicked the box or the program set it (setting
// the value it already has raises nothing).
#include "fw/ui/Control.h"

#include <QCheckBox>
#include <QString>

#include <functional>

namespace fw {

class CheckBox : public QCheckBox, public Control {
public:
    explicit CheckBox(QWidget* parent);

    // The caption as the program set it; QCheckBox::text() is what Qt is given.
    QString text() const { return caption_; }
    void setText(const QString& caption);

    bool Value() const { return isChecked(); }
    void setValue(bool checked) { setChecked(checked); }

    // The box's Action. An exception from it goes to fw::reportUnhandledException: it
    // must not unwind through Qt's event dispatch.
    std::function<void()> ActionHandler;

private:
    QString caption_;
};

}
