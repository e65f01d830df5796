#pragma once
// How the application lives in the menu bar. Under the user's menu-bar mode it shows a
// square status item, turns a click on it into a new status popover and a double click
// into the application with its history window in front, and, while the item is shown,
// takes the Dock icon away and hides the application's windows when the user switches
// to another application, bringing them back when the application is activated again.
//
// The mode is the user default "statusBarHandler.mode", a bit set: 1 shows the status
// item, and only with it 2 hides the Dock icon and 4 the windows on switching away.
#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

class NSStatusItem;
class QWidget;

class statusBarHandler : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kShowStatusItem = 1;
    static constexpr qint64 kHideDockIcon = 2;
    static constexpr qint64 kHideWindows = 4;
    static inline const QString kModeKey = QStringLiteral("statusBarHandler.mode");
    // After the prohibited policy, the application comes forward this much later.
    static constexpr int kReactivationDelayMs = 16;

    // Reads the mode and builds the status item when it asks for one: all of the
    // handler's start-up work. The newest handler is the application's (current()).
    statusBarHandler();
    ~statusBarHandler() override;

    // The application's handler while it lives; null before App has made it.
    static statusBarHandler* current();

    // The stored mode, 0 when none was stored. Setting stores it at once and applies bits
    // 1 and 2; bits 2 and 4 otherwise act at the next deactivation.
    qint64 mode() const;
    void setMode(qint64 value);

    void statusBarItemBuild();
    void statusBarItemDestroy();
    // The status item's action: a single click opens a new popover, a click within the
    // double-click interval after the last single click shows the history window.
    void statusItemAction(NSStatusItem& item);

    // App's Deactivate and Activate; valid at any time.
    void applicationDeactivated();
    void applicationActivated();
    // Brings the application forward with its Dock icon and all its windows.
    void applicationActivate();

    NSStatusItem* statusItem() const { return statusItem_.get(); }
    bool dockIconHidden() const { return dockIconHidden_; }
    bool statusBarIconVisible() const { return statusBarIconVisible_; }
    bool runningHack() const { return runningHack_; }
    const QList<QPointer<QWidget>>& hiddenWindows() const { return hiddenWindows_; }

    // The framework's tick count at the last single click; 0 before any.
    double lastClick = 0;

private:
    std::unique_ptr<NSStatusItem> statusItem_;
    bool dockIconHidden_ = false;
    bool statusBarIconVisible_ = false;
    QList<QPointer<QWidget>> hiddenWindows_;
    bool runningHack_ = false;
};
