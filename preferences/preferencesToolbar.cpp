/*
 * Builds three checkable buttons in one exclusive QActionGroup, so checking one through setPressed
 * unchecks the others. Each button starts with a transparent icon of the bar's size, and the bar's
 * height is fixed once after polishing.
 */
#include "preferences/preferencesToolbar.h"

#include <QAction>
#include <QActionGroup>
#include <QPixmap>

preferencesToolbar::preferencesToolbar(QWidget* parent) : fw::Toolbar(parent)
{
    setObjectName(QStringLiteral("toolie"));
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setMovable(false);
    setFloatable(false);
    // Every button has room for its image from the start, so the toolbar's height, and
    // with it where the window's content begins, never changes.
    QPixmap blank(iconSize());
    blank.fill(Qt::transparent);
    const QIcon placeholder(blank);
    auto* group = new QActionGroup(this);
    group->setExclusive(true);
    // When AddItem returns null, that button stays out of the group and its member stays null.
    const auto makeButton = [this, group, &placeholder](const QString& name, const QString& caption) {
        QAction* item = AddItem(name, caption, placeholder);
        if (!item)
            return item;
        item->setCheckable(true);
        item->setEnabled(true);
        item->setToolTip(QString());
        group->addAction(item);
        return item;
    };
    ToolItem1 = makeButton(QStringLiteral("ToolItem1"), QStringLiteral("General"));
    ToolItem2 = makeButton(QStringLiteral("ToolItem2"), QStringLiteral("Sleep History"));
    notifications = makeButton(QStringLiteral("notifications"), QStringLiteral("Notifications"));
    ensurePolished();
    // ensurePolished applies the style first, so sizeHint gives the final height to pin.
    setFixedHeight(sizeHint().height());
}

void preferencesToolbar::setPressed(int index)
{
    // An index that has no item is ignored.
    if (QAction* item = Item(index))
        item->setChecked(true);
}
