/*
 * Keeps the caption as the program set it apart from the text Qt shows, and passes each click to
 * ActionHandler through raiseEvent.
 */
#include "fw/ui/PushButton.h"

#include "fw/Scheduler.h"
#include "fw/ui/Caption.h"

namespace fw {

PushButton::PushButton(QWidget* parent) : QPushButton(parent), Control(static_cast<QWidget&>(*this))
{
    setAutoDefault(false);
    QObject::connect(this, &QPushButton::clicked, this, [this] { raiseEvent(ActionHandler); });
}

void PushButton::setText(const QString& caption)
{
    caption_ = caption;
    QPushButton::setText(mnemonicFreeText(caption));
}

}
