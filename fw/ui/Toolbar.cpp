/*
 * Turns declared names into toolbar actions. AddItem records a caption and icon under a name, then
 * calls insertItemWithItemIdentifier. That method asks the process-wide installed
 * ToolbarDelegateMessages for the action, or falls back to the toolbar's own
 * oldItemForItemIdentifier when none is installed. It then names the action and inserts it.
 * Actions the toolbar makes itself pass ActionHandler and their name to raiseEvent when triggered.
 */
#include "fw/ui/Toolbar.h"

#include "fw/Scheduler.h"

#include <QAction>
#include <exception>

namespace fw {

namespace {

ToolbarDelegateMessages*& toolbarDelegateMessages()
{
    // A single pointer for the whole process, not owned. As a function-local static it exists
    // before the first install.
    static ToolbarDelegateMessages* messages = nullptr;
    return messages;
}

}

void ToolbarDelegateMessages::install(ToolbarDelegateMessages* messages)
{
    toolbarDelegateMessages() = messages;
}

ToolbarDelegateMessages* ToolbarDelegateMessages::installed()
{
    return toolbarDelegateMessages();
}

Toolbar::Toolbar(QWidget* parent) : QToolBar(parent)
{
    setMovable(false);
}

QAction* Toolbar::AddItem(const QString& name, const QString& caption, const QIcon& icon)
{
    declared_.insert(name, Declared{caption, icon});
    const int before = Count();
    insertItemWithItemIdentifier(name, before);
    // The counts are compared instead of trusting the insert. When neither delegate nor
    // declaration yields an item, Count is unchanged and nullptr comes back; otherwise the new
    // item sits at the old count, e.g. 3 items before gives Item(3).
    return Count() > before ? Item(before) : nullptr;
}

void Toolbar::insertItemWithItemIdentifier(const QString& identifier, int index)
{
    ToolbarDelegateMessages* messages = ToolbarDelegateMessages::installed();
    QAction* item = messages ? messages->itemForItemIdentifier(*this, identifier, true)
                             : oldItemForItemIdentifier(identifier, true);
    if (!item)
        return;
    // A delegate's own object name is kept; only an unnamed item takes the identifier, which
    // ItemName later reports.
    if (item->objectName().isEmpty())
        item->setObjectName(identifier);
    if (messages)
        messages->toolbarWillAddItem(*this, item);
    // Item(index) is nullptr past the last item, and insertAction with a null before appends, so
    // an index beyond the end adds at the end.
    insertAction(Item(index), item);
}

QAction* Toolbar::oldItemForItemIdentifier(const QString& identifier, bool willBeInserted)
{
    (void)willBeInserted;
    const auto found = declared_.constFind(identifier);
    if (found == declared_.constEnd())
        return nullptr;
    // Parented to the toolbar, so Qt deletes it with the toolbar; each call makes a new action.
    auto* action = new QAction(found->icon, found->caption, this);
    action->setObjectName(identifier);
    const QString name = identifier;
    // The lambda holds its own QString, so the handler still has the name after the caller's
    // string is gone.
    connect(action, &QAction::triggered, this, [this, name] { raiseEvent(ActionHandler, name); });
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
