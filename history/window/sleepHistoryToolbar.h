#pragma once
// The history window's toolbar: its five items in order. The first is a flexible space,
// so the other four stand at the right-hand end; the window puts its own controls into
// the items "checkButton", "settings", "currentView" and "help".
#include "fw/ui/Toolbar.h"

class sleepHistoryToolbar : public fw::Toolbar {
public:
    explicit sleepHistoryToolbar(QWidget* parent);

    // Puts view into the item of that name in place of the item's own button; the item
    // keeps its name and caption. The zero-based index of the item, or -1 when the
    // toolbar has no item of that name.
    int setItemView(const QString& name, QWidget& view);
};
