#pragma once
// The help window's toolbar: its four items in order. The window puts its back and
// forward buttons into "navigator", its action button into "info" and its search field
// into "searchButton"; the flexible space "ToolItem1" between them keeps the navigation
// at the leading edge and the other two at the trailing edge at every width.
#include "fw/ui/Toolbar.h"

class QAction;

class KLHelpViewToolbar : public fw::Toolbar {
public:
    explicit KLHelpViewToolbar(QWidget* parent);

    // The items; an item given a view by setItemView is the view's item from then on.
    QAction* navigator = nullptr;
    QAction* ToolItem1 = nullptr;
    QAction* info = nullptr;
    QAction* searchButton = nullptr;

    // Shows view as the item at the zero-based index; the item keeps its name and caption,
    // and choosing it still raises ActionHandler with its name.
    void setItemView(int index, QWidget& view);
};
