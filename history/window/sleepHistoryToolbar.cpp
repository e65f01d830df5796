/*
 * Builds the history window's toolbar from a fixed table of items, adding each one by name and
 * caption, and turns the item marked as flexible space into an expanding empty widget. setItemView
 * swaps an item's button for a given view through the AppKit bridge. It then copies the old item's
 * name and caption onto the new one, so lookups by name keep working.
 */
#include "history/window/sleepHistoryToolbar.h"

#include "bridge/ui/AppKitViews.h"
#include "kit/ui/KIVControls.h"

#include <QAction>
#include <QWidget>

namespace {

struct historyToolbarItem {
    QString name;
    QString caption;
    bool flexibleSpace;
};

const historyToolbarItem kHistoryToolbarItems[] = {
    {QStringLiteral("ToolItem1"), QStringLiteral("Untitled"), true},
    {QStringLiteral("checkButton"), QStringLiteral("Check"), false},
    {QStringLiteral("settings"), QStringLiteral("Settings"), false},
    {QStringLiteral("currentView"), QStringLiteral("Current"), false},
    {QStringLiteral("help"), QStringLiteral("Help"), false},
};

}

sleepHistoryToolbar::sleepHistoryToolbar(QWidget* parent) : fw::Toolbar(parent)
{
    setObjectName(QStringLiteral("toolie"));
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const historyToolbarItem& item : kHistoryToolbarItems) {
        QAction* added = AddItem(item.name, item.caption);
        // An item the toolbar did not add is skipped, so it gets neither enabling nor a spacer
        // view.
        if (!added)
            continue;
        added->setEnabled(true);
        if (item.flexibleSpace) {
            auto* space = new QWidget(this);
            space->setObjectName(item.name);
            // The expanding width fills all free space and pushes the items after it to the
            // right-hand end.
            space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            setItemView(item.name, *space);
            space->setMinimumSize(0, 0);
            space->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
    }
}

int sleepHistoryToolbar::setItemView(const QString& name, QWidget& view)
{
    const int index = KIV::itemIndexFromName(*this, name);
    if (index < 0)
        return index;
    // The name and caption are read before the bridge replaces the action at this index, because
    // they are lost once it has.
    QAction* before = Item(index);
    const QString itemName = before->objectName();
    const QString caption = before->text();
    AppKit::NSToolbar_setNSView(*this, &view, index);
    // The view's item replaces the button; the window still finds it by its name.
    QAction* item = Item(index);
    item->setObjectName(itemName);
    item->setText(caption);
    // The old action is no longer in the toolbar, so it is deleted here.
    delete before;
    return index;
}
