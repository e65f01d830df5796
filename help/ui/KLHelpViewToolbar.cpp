#include "help/ui/KLHelpViewToolbar.h"

#include "bridge/ui/AppKitViews.h"
#include "fw/Scheduler.h"

#include <QAction>
#include <QLayout>
#include <QWidget>

namespace {

struct helpToolbarItem {
    QAction* KLHelpViewToolbar::*property;
    QString name;
    QString caption;
    bool flexibleSpace;
};

const helpToolbarItem kHelpToolbarItems[] = {
    {&KLHelpViewToolbar::navigator, QStringLiteral("navigator"), QStringLiteral("Navigate"), false},
    {&KLHelpViewToolbar::ToolItem1, QStringLiteral("ToolItem1"), QStringLiteral("Untitled"), true},
    {&KLHelpViewToolbar::info, QStringLiteral("info"), QStringLiteral("Action"), false},
    {&KLHelpViewToolbar::searchButton, QStringLiteral("searchButton"), QStringLiteral("Search"), false},
};

}

KLHelpViewToolbar::KLHelpViewToolbar(QWidget* parent) : fw::Toolbar(parent)
{
    setMovable(false);
    setFloatable(false);
    // The views fill their items, so the gap between the action button and the search
    // field comes from the toolbar.
    layout()->setSpacing(6);
    for (const helpToolbarItem& row : kHelpToolbarItems) {
        QAction* item = AddItem(row.name, row.caption);
        if (!item)
            continue;
        this->*row.property = item;
        item->setEnabled(true);
        item->setToolTip({});
        if (row.flexibleSpace) {
            auto* space = new QWidget(this);
            space->setObjectName(row.name);
            space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            setItemView(Count() - 1, *space);
            space->setMinimumSize(0, 0);
            space->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
    }
}

void KLHelpViewToolbar::setItemView(int index, QWidget& view)
{
    QAction* before = Item(index);
    if (!before)
        return;
    // A change of the view's item hands the item's enabled state to the view; the view
    // keeps its own (the search field starts off) while the item stays enabled.
    const bool viewDisabled = view.testAttribute(Qt::WA_ForceDisabled);
    AppKit::NSToolbar_setNSView(*this, &view, index);
    QAction* item = Item(index);
    const QString name = before->objectName();
    item->setObjectName(name);
    item->setText(before->text());
    item->setEnabled(before->isEnabled());
    view.setEnabled(!viewDisabled);
    connect(item, &QAction::triggered, this, [this, name] { fw::raiseEvent(ActionHandler, name); });
    for (QAction* KLHelpViewToolbar::*property :
         {&KLHelpViewToolbar::navigator, &KLHelpViewToolbar::ToolItem1, &KLHelpViewToolbar::info,
          &KLHelpViewToolbar::searchButton}) {
        if (this->*property == before)
            this->*property = item;
    }
    delete before;
    view.show();
}
