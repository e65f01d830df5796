#include "fw/ui/Toolbar.h"

#include "fw/Scheduler.h"

#include <QAction>
#include <exception>

namespace fw {

Toolbar::Toolbar(QWidget* parent) : QToolBar(parent)
{
    setMovable(false);
}

QAction* Toolbar::AddItem(const QString& name, const QString& caption, const QIcon& icon)
{
    QAction* action = addAction(icon, caption);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, [this, name] {
        if (!ActionHandler)
            return;
        try {
            ActionHandler(name);
        } catch (...) {
            reportUnhandledException(std::current_exception());
        }
    });
    return action;
}

int Toolbar::Count() const
{
    return int(actions().size());
}

QString Toolbar::ItemName(int index) const
{
    const QAction* action = Item(index);
    return action ? action->objectName() : QString();
}

QAction* Toolbar::Item(int index) const
{
    const QList<QAction*> items = actions();
    return index >= 0 && index < items.size() ? items.at(index) : nullptr;
}

}
