#pragma once
// A non-visual control through which a window makes the items of its own toolbar: once
// it has opened, the toolbar asks it (itemForIdentifier) instead of making its items
// itself, and tells it of every item about to be added (willAddItem). Toolbars without
// such a control keep making their own items. The toolbars are served only after
// HostToolbarDelegate::hack; registrations are held weakly. Main thread only.
#include "fw/ui/Control.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class NSObjectToHostMap;
class QAction;

namespace fw {
class Toolbar;
}

class HostToolbarDelegate : public QWidget, public fw::Control {
    Q_OBJECT

public:
    explicit HostToolbarDelegate(QWidget* parent);

    // Installs the toolbars' forwarding; once per process.
    static void hack();
    static bool hacked();

    // The events. itemForIdentifier answers the item to insert (nullptr for none) for
    // an identifier; an owner that handles neither gets no item and no notice.
    std::function<QAction*(const QString& identifier, bool willBeInserted)> itemForIdentifier;
    std::function<void(QAction* item)> willAddItem;

    // Asks the window's toolbar to insert the item of identifier before the zero-based
    // index; nothing before the control has opened.
    void insertItemWithItemIdentifier(const QString& identifier, int index);

    // The window's toolbar, taken when the control opened (the key of its registration).
    const fw::Toolbar* toolbarHandle() const { return toolbarHandle_; }
    // True once Open has run, whether or not the control could register.
    bool Ready() const { return ready_; }

    // Registers with the window's toolbar (a window without a toolbar registers nothing),
    // then raises OpenHandler. Raises ns::NilObjectException outside a window.
    void Open() override;
    void Close() override;

    // The toolbars' messages.
    static QAction* handleItemForIdentifier(fw::Toolbar& toolbar, const QString& identifier, bool willBeInserted);
    static void handleToolbarWillAddItem(fw::Toolbar& toolbar, QAction* item);

private:
    static HostToolbarDelegate* registeredFor(const fw::Toolbar& toolbar);

    const fw::Toolbar* toolbarHandle_ = nullptr;
    QPointer<fw::Toolbar> toolbar_;
    bool ready_ = false;
    static NSObjectToHostMap* forwardingMap;
};
