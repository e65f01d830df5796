/*
 * Wraps QCheckBox so its caption takes no mnemonic and each toggle raises ActionHandler.
 */
#include "fw/ui/CheckBox.h"

#include "fw/Scheduler.h"
#include "fw/ui/Caption.h"

namespace fw {

CheckBox::CheckBox(QWidget* parent) : QCheckBox(parent), Control(static_cast<QWidget&>(*this))
{
    QObject::connect(this, &QCheckBox::toggled, this, [this] { raiseEvent(ActionHandler); });
}

void CheckBox::setText(const QString& caption)
{
    // The raw caption is kept so text() returns it, not the escaped form.
    caption_ = caption;
    QCheckBox::setText(mnemonicFreeText(caption));
}

}
