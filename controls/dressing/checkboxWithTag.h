#pragma once
// A check box that carries one text of its owner's (a settings key, say), so that a
// window whose boxes share one Action handler can tell which setting the clicked box
// stands for. The value is plain storage: setting it changes neither the check state
// nor raises Action.
#include "fw/ui/CheckBox.h"

#include <QString>

// "" until set.
class checkboxWithTag : public fw::CheckBox {
public:
    using fw::CheckBox::CheckBox;

    QString tag;
};
