/*
 * Passes every textChanged signal, typed or set by code, to TextChangeHandler through raiseEvent.
 */
#include "fw/ui/TextField.h"

#include "fw/Scheduler.h"

namespace fw {

TextField::TextField(QWidget* parent) : QLineEdit(parent), Control(static_cast<QWidget&>(*this))
{
    QObject::connect(this, &QLineEdit::textChanged, this, [this] { raiseEvent(TextChangeHandler); });
}

}
