#include "history/window/sleepHistoryToolbar.h"

sleepHistoryToolbar::sleepHistoryToolbar(QWidget* parent) : fw::Toolbar(parent)
{
    setObjectName(QStringLiteral("toolie"));
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    AddItem(QStringLiteral("ToolItem1"), QStringLiteral("Untitled"));
    AddItem(QStringLiteral("checkButton"), QStringLiteral("Check"));
    AddItem(QStringLiteral("settings"), QStringLiteral("Settings"));
    AddItem(QStringLiteral("currentView"), QStringLiteral("Current"));
    AddItem(QStringLiteral("help"), QStringLiteral("Help"));
}
