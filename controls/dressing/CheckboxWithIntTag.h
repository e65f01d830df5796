#pragma once
// A check box that carries one integer of its owner's (a bit mask, say), so that a
// window whose boxes share one Action handler can tell which setting the clicked box
// stands for. The value is plain storage: setting it changes neither the check state
// nor raises Action.
#include "fw/ui/CheckBox.h"

#include <cstdint>

// 0 until set.
class CheckboxWithIntTag : public fw::CheckBox {
public:
    using fw::CheckBox::CheckBox;

    int64_t intTag = 0;
};
