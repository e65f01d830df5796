/*
 * Lets a HostToolbarDelegate control answer for its window's toolbar. hack installs one
 * ToolbarDelegateForwarding and creates forwardingMap. Once that map exists, Open finds the
 * window's toolbar and registers this control under it, and Close removes that entry. When the
 * toolbar asks for an item or announces one, the forwarding looks up the registered control and
 * calls its handler, catching the handler's exceptions before they reach the toolbar.
 */
#include "controls/integration/HostToolbarDelegate.h"

#include "bridge/NSObjectToHostMap.h"
#include "bridge/nsObject.h"
#include "fw/Scheduler.h"
#include "fw/ui/Toolbar.h"
#include "fw/ui/Window.h"

#include <QAction>
#include <exception>

// Null until hack, so it also marks whether the forwarding is installed.
NSObjectToHostMap* HostToolbarDelegate::forwardingMap = nullptr;

namespace {

class ToolbarDelegateForwarding : public fw::ToolbarDelegateMessages {
public:
    QAction* itemForItemIdentifier(fw::Toolbar& toolbar, const QString& identifier, bool willBeInserted) override
    {
        return HostToolbarDelegate::handleItemForIdentifier(toolbar, identifier, willBeInserted);
    }
    void toolbarWillAddItem(fw::Toolbar& toolbar, QAction* item) override
    {
        HostToolbarDelegate::handleToolbarWillAddItem(toolbar, item);
    }
};

}

HostToolbarDelegate::HostToolbarDelegate(QWidget* parent) : QWidget(parent), fw::Control(static_cast<QWidget&>(*this))
{
    hide();
}

void HostToolbarDelegate::hack()
{
    if (forwardingMap)
        return;
    static ToolbarDelegateForwarding forwarding;
    fw::ToolbarDelegateMessages::install(&forwarding);
    forwardingMap = new NSObjectToHostMap;
}

bool HostToolbarDelegate::hacked()
{
    return forwardingMap != nullptr;
}

void HostToolbarDelegate::Open()
{
    fw::Window* window = TrueWindow();
    if (!window)
        throw ns::NilObjectException("HostToolbarDelegate.Open: the control has no window");
    // Only a toolbar that is a direct child of the window counts; with none the handle stays null.
    toolbar_ = window->findChild<fw::Toolbar*>(QString(), Qt::FindDirectChildrenOnly);
    toolbarHandle_ = toolbar_.data();
    if (forwardingMap)
        forwardingMap->register_(toolbarHandle_, this);
    // Set before the base Open, so handlers run from it already see Ready as true.
    ready_ = true;
    fw::Control::Open();
}

void HostToolbarDelegate::Close()
{
    if (forwardingMap)
        forwardingMap->unregister(toolbarHandle_);
}

void HostToolbarDelegate::insertItemWithItemIdentifier(const QString& identifier, int index)
{
    if (toolbar_)
        toolbar_->insertItemWithItemIdentifier(identifier, index);
}

HostToolbarDelegate* HostToolbarDelegate::registeredFor(const fw::Toolbar& toolbar)
{
    if (!forwardingMap)
        return nullptr;
    QPointer<QObject> held;
    // The map's last item is checked first, by address, before a full lookup.
    if (const auto& last = forwardingMap->lastItem; last && last->pointer == quintptr(&toolbar))
        held = last->ref;
    if (!held) {
        if (const auto found = forwardingMap->lookup(&toolbar))
            held = *found;
    }
    // qobject_cast yields null for a destroyed or foreign object, so that toolbar keeps its own
    // behaviour.
    return qobject_cast<HostToolbarDelegate*>(held.data());
}

QAction* HostToolbarDelegate::handleItemForIdentifier(fw::Toolbar& toolbar, const QString& identifier,
                                                      bool willBeInserted)
{
    HostToolbarDelegate* control = registeredFor(toolbar);
    // An unregistered toolbar falls back to making its own item; a registered control without a
    // handler returns no item.
    if (!control)
        return toolbar.oldItemForItemIdentifier(identifier, willBeInserted);
    if (!control->itemForIdentifier)
        return nullptr;
    // The owner's failure stops at the toolbar: it gets no item.
    try {
        return control->itemForIdentifier(identifier, willBeInserted);
    } catch (...) {
        fw::reportUnhandledException(std::current_exception());
        return nullptr;
    }
}

void HostToolbarDelegate::handleToolbarWillAddItem(fw::Toolbar& toolbar, QAction* item)
{
    HostToolbarDelegate* control = registeredFor(toolbar);
    if (!control || !control->willAddItem)
        return;
    try {
        control->willAddItem(item);
    } catch (...) {
        fw::reportUnhandledException(std::current_exception());
    }
}
