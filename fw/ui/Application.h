#pragma once
// The application object: one per process, raising the framework's application events.
// The application layer subclasses it; start-up calls runOpenEvent once the Qt
// application exists.
#include "fw/ui/MenuHandlers.h"

#include <QFileInfo>
#include <QMetaObject>

namespace fw {

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The application object while one exists.
    static Application* instance();

    virtual void Open() {}
    // Raised first when the application quits; true keeps it running.
    virtual bool CancelClose() { return false; }
    virtual void Close() {}
    virtual void Activate() {}
    virtual void Deactivate() {}
    virtual void EnableMenuItems() {}
    // A document handed to the application: from the command line, a second launch, the
    // desktop, Open Recent or the Open menu item. Every opener calls this one event.
    virtual void OpenDocument(const QFileInfo& file) { (void)file; }
    // The application was started or reopened without documents.
    virtual void NewDocument() {}

    // Raises Open the first time it is called.
    void runOpenEvent();

    // Quits as the framework does: the application's CancelClose, then each open
    // window's CancelClose (with appQuitting true) and Close, then the application's
    // Close, and the event loop ends. Answers false when something refused; the
    // application then runs on.
    bool Quit();
    bool quitting() const { return quitting_; }

    // Menu handlers that serve the menu bar whatever window is in front.
    void AddMenuHandler(const QString& itemName, MenuHandler handler);
    const MenuHandlers& menuHandlers() const { return handlers_; }

private:
    MenuHandlers handlers_;
    QMetaObject::Connection stateConnection_;
    bool opened_ = false;
    bool quitting_ = false;
    bool active_ = false;
};

}
