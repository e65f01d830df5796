#pragma once
// An invisible control that keeps a window's background and toolbar area a neutral grey
// while that window is the main window and the user asked for it ("conceal the wallpaper
// tint"), or whenever its window forces it. Every decision is announced with
// "KLWallpaperConcealer.changedStateForWindow" (value 1: whether it conceals, value 2: the
// window), so that the window's other controls can follow it.
//
// This desktop tints no window with its wallpaper: the concealer keeps its decisions and
// applies them to what the program draws, the window's background and its toolbar area
// (see KLWindowDressing.h).
#include "controls/dressing/KLWindowDressing.h"

#include "bridge/NSObjectToHostMap.h"
#include "bridge/messaging/klNotificationListener.h"
#include "bridge/messaging/nsNotifications.h"
#include "bridge/nsAppKit.h"
#include "fw/ui/Control.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class KLWallpaperConcealer : public QWidget, public fw::Control, public klNotificationListener {
    Q_OBJECT

public:
    static constexpr char kChangedStateForWindow[] = "KLWallpaperConcealer.changedStateForWindow";
    static constexpr char kConcealmentDefaultsKey[] = "KIV.gui.disableWallPaperTintingForActiveWindow";
    static constexpr char kReduceDesktopTintingKey[] = "AppleReduceDesktopTinting";

    // parent is the window (or a widget in it).
    explicit KLWallpaperConcealer(QWidget* parent);
    ~KLWallpaperConcealer() override;

    void Open() override;
    void Close() override;

    // The user's setting, shared by every concealer. Assigning a new value stores it in
    // the user defaults and updates every registered concealer, in registration order.
    static bool concealmentActive();
    static void setConcealmentActive(bool value);

    // The toolbar box's fill colour, or nil without a box. A colour overrides what update
    // would choose and shows the box; nil hands the box back to update.
    ns::Color* toolbarBackgroundNSColor() const;
    void setToolbarBackgroundNSColor(ns::Color* color);

    // Conceal on this window whatever the main-window state and the setting; takes effect
    // at the next update.
    bool forceForThisWindow() const { return mForceWallpaperConcealment; }
    void setForceForThisWindow(bool value);

    virtual void update();
    // update, once, 1 ms from now (macOS 11 and later).
    virtual void updateInABit();
    void notificationReceived(const QString& name, const QVariant& value1, const QVariant& value2) override;

    // The event updated, raised after each completed update and after a toolbar colour
    // found a box to show.
    std::function<void()> updatedHandler;

    bool isBlockingWallpaperTinting = false;
    // The toolbar grey chosen by the last update; nil when not blocking.
    ns::Ref<ns::Color> preferredToolbarNSColor;
    // When true, update does nothing.
    bool disable = false;

    // The program-wide state; tests use them to look inside.
    static NSObjectToHostMap* forwardingMap();
    static ns::Object* NSNotificationCenterMyObserver();
    static ns::Color* colorToolbarbackgroundLight();
    static ns::Color* colorToolbarBackgroundDark();
    static ns::Color* colorWindowBackgroundDark();
    static ns::Color* colorWindowBackgroundLight();
    // The box, while it exists.
    KLToolbarBackgroundBox* toolbarBox() const { return mToolbarBackgroundView; }

    // The body of the shared observer's receivedMessage: for the four window notifications.
    static void NSNotificationObserverReceivedMessage(ns::Object* receiver, ns::Notification* notification);

private:
    KLToolbarBackgroundBox* toolbarBackground(bool create);
    void raiseUpdated();

    // Not owned: the toolbar owns the box; the pointer empties if the toolbar goes.
    QPointer<KLToolbarBackgroundBox> mToolbarBackgroundView;
    QPointer<QWidget> registeredWindow_;
    bool mOverrideColor = false;
    bool mForceWallpaperConcealment = false;
};
