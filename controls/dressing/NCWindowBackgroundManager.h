#pragma once
// An invisible control that gives its window the program-wide striped look: while the
// shared mode is 1, the window's background and toolbar area take fixed greys whenever it
// is the key (active) window and lose them when it is not; the window paints the pin
// stripes itself, from its Paint handler, before anything else:
//
//     if (NCWindowBackgroundManager::mode > 0)
//         backgroundManager->drawWindowBackground(*this, g);
//
// The mode lives in the user default "NCWindowBackgroundManager"; setMode announces a
// change with "NCWindowBackgroundManager.mode-changed" to every manager.
#include "controls/dressing/KLWindowDressing.h"

#include "bridge/messaging/klNotificationListener.h"
#include "bridge/nsAppKit.h"
#include "fw/ui/Control.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class KLKeyValueObserver;
class KLNotificationObserver;

namespace fw {
class Graphics;
}
namespace ns {
class Notification;
class String;
class Dictionary;
}

class NCWindowBackgroundManager : public QWidget, public fw::Control, public klNotificationListener {
    Q_OBJECT

public:
    static constexpr char kModeDefaultsKey[] = "NCWindowBackgroundManager";
    static constexpr char kModeChanged[] = "NCWindowBackgroundManager.mode-changed";

    // 0: the system's backgrounds; 1: the striped look. Any other value leaves the colours
    // as they are while windows still draw stripes.
    static inline long long mode = 0;
    // Stores the mode and announces it, also when it did not change.
    static void setMode(long long newMode);

    // parent is the window (or a widget in it).
    explicit NCWindowBackgroundManager(QWidget* parent);
    ~NCWindowBackgroundManager() override;

    void Open() override;
    void Close() override;

    virtual void updateWindowBackground();
    // Paints the pin stripes of window into g; callers test the mode.
    virtual void drawWindowBackground(const QWidget& window, fw::Graphics& g);
    // The same stripes, for windows without a manager of their own.
    static void drawPinStripes(const QWidget& window, fw::Graphics& g);

    // The toolbar box's fill colour, or nil without a box. A colour makes the box when
    // there is none yet; nil never does.
    virtual ns::Color* toolbarColor() const;
    virtual void setToolbarColor(ns::Color* color);
    // The window's background colour; nil gives the system's back.
    virtual void setWindowColor(ns::Color* color);

    void notificationReceived(const QString& name, const QVariant& value1, const QVariant& value2) override;

    KLToolbarBackgroundBox* toolbarBox() const { return mToolbarBackgroundView; }

private:
    void receivedKeyValueChange();
    void receivedWindowNotification(const QString& name);
    KLToolbarBackgroundBox* toolbarBackground(bool create);

    // Not owned: the toolbar owns the box; the pointer empties if the toolbar goes.
    QPointer<KLToolbarBackgroundBox> mToolbarBackgroundView;
    std::unique_ptr<KLKeyValueObserver> themeChangedObserver;
    std::unique_ptr<KLNotificationObserver> windowNotifications;
    QPointer<QWidget> observedWindow_;
};
