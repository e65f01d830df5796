#pragma once
// The history window's toolbar: its five items in order. The window puts its own
// controls into the items "checkButton", "settings", "currentView" and "help".
#include "fw/ui/Toolbar.h"

class sleepHistoryToolbar : public fw::Toolbar {
public:
    explicit sleepHistoryToolbar(QWidget* parent);
};
