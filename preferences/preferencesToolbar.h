#pragma once
// The preferences window's toolbar: three toggle buttons, one per page, of which the
// one of the page on view shows pressed. An item's index is its page's index; a click
// raises ActionHandler with the item's name.
#include "fw/ui/Toolbar.h"

class QAction;

class preferencesToolbar : public fw::Toolbar {
public:
    explicit preferencesToolbar(QWidget* parent);

    QAction* ToolItem1 = nullptr;
    QAction* ToolItem2 = nullptr;
    QAction* notifications = nullptr;

    // Shows the item at index pressed and the others not.
    void setPressed(int index);
};
