#include "preferences/preferencesToolbar.h"

#include <QAction>
#include <QActionGroup>

preferencesToolbar::preferencesToolbar(QWidget* parent) : fw::Toolbar(parent)
{
    setObjectName(QStringLiteral("toolie"));
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setMovable(false);
    setFloatable(false);
    auto* group = new QActionGroup(this);
    group->setExclusive(true);
    const auto makeButton = [this, group](const QString& name, const QString& caption) {
        QAction* item = AddItem(name, caption);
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
}

void preferencesToolbar::setPressed(int index)
{
    if (QAction* item = Item(index))
        item->setChecked(true);
}
