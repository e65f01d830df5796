#pragma once
// The desktop's status area, where the status item lives: on Linux a StatusNotifierItem
// through QSystemTrayIcon. A desktop without a tray (and the offscreen platform) offers no
// item. The tray tells neither where its icon sits nor a double click, so a click is
// reported alone and the item's button stands at the pointer. Tests install their own bar.
#include <QImage>
#include <QString>

#include <functional>
#include <memory>

class QMenu;

// One item of the status area.
class systemStatusItem {
public:
    virtual ~systemStatusItem() = default;

    virtual void setImage(const QImage& image) = 0;
    // Shown as the item's tooltip: the tray draws no text.
    virtual void setTitle(const QString& title) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
    // Offered on a secondary click; not owned; nullptr for none.
    virtual void setMenu(QMenu* menu) = 0;

    // Raised for every primary click on the item.
    std::function<void()> clicked;
};

class systemStatusBar {
public:
    virtual ~systemStatusBar() = default;

    // A new item of that length (-2 square, -1 variable), shown at once; nullptr when the
    // desktop shows no status items.
    virtual std::unique_ptr<systemStatusItem> statusItemWithLength(double length) = 0;
    // Takes the item off the bar; it stays usable and hidden.
    virtual void removeStatusItem(systemStatusItem& item) { item.setVisible(false); }

    // The installed bar, else the desktop's tray.
    static systemStatusBar& shared();
    // Installs `bar` (kept by the caller, removed before it goes); nullptr puts the tray back.
    static void install(systemStatusBar* bar);
};
