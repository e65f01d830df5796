/*
 * Makes the fixed toolbar with its one "Filter" item, enabled and without a tooltip.
 */
#include "reports/ui/reportViewerToolbar.h"

#include <QAction>

reportViewerToolbar::reportViewerToolbar(QWidget* parent) : fw::Toolbar(parent)
{
    setObjectName(QStringLiteral("toolie"));
    setMovable(false);
    setFloatable(false);
    Filter = AddItem(QStringLiteral("Filter"), QStringLiteral("Filter"));
    if (Filter) {
        Filter->setEnabled(true);
        Filter->setToolTip(QString());
    }
}
