#pragma once
// The event report viewer's toolbar: one item, "Filter", which the viewer gives its
// filter popup to carry, so that the filter sits in the toolbar and not in the content.
#include "fw/ui/Toolbar.h"

class QAction;

class reportViewerToolbar : public fw::Toolbar {
public:
    explicit reportViewerToolbar(QWidget* parent);

    // The item as it was added, before the viewer put the popup in its place.
    QAction* Filter = nullptr;
};
