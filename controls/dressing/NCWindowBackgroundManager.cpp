/*
 * Keeps a window's background and toolbar colours in step with the shared mode, the window's
 * activation and its appearance. Open reads the mode from user defaults and listens for the
 * mode-changed message. On Big Sur or later, and only when there is a window, it also starts the
 * activation notifications, subscribes to the four key and main notifications for that window and
 * observes its effectiveAppearance. Each of these paths ends in updateWindowBackground, which
 * picks greys from the mode and the appearance and passes them to setToolbarColor and
 * setWindowColor. Close detaches the handlers and stops listening, and the destructor stops
 * listening once more.
 */
#include "controls/dressing/NCWindowBackgroundManager.h"

#include "bridge/Foundation.h"
#include "bridge/messaging/KLKeyValueObserver.h"
#include "bridge/messaging/KLNotificationObserver.h"
#include "bridge/messaging/klNotificationCenter.h"
#include "bridge/nsUserDefaults.h"
#include "fw/Text.h"
#include "fw/ui/Graphics.h"
#include "fw/ui/Window.h"
#include "kit/KIVSystem.h"

namespace {

// The manager subscribes to all four names on the observed window, but receivedWindowNotification
// acts only on the key pair, so a key and main pair posted for one activation change causes one
// update.
const char* const kManagerWindowNotifications[] = {
    KLWindowDressing::kDidBecomeMain, KLWindowDressing::kDidResignMain, KLWindowDressing::kDidBecomeKey,
    KLWindowDressing::kDidResignKey};

}

void NCWindowBackgroundManager::setMode(long long newMode)
{
    // The static mode is written before the announcement, so every manager that handles the
    // message reads the new value.
    mode = newMode;
    ns::UserDefaults::standardUserDefaults()->setInteger(newMode, QString::fromLatin1(kModeDefaultsKey));
    // The message goes to every listening manager. notificationReceived does not check the mode,
    // so switching to 0 also strips the greys from windows that had them.
    klNotificationCenter::send(QString::fromLatin1(kModeChanged));
}

NCWindowBackgroundManager::NCWindowBackgroundManager(QWidget* parent)
    : QWidget(parent), fw::Control(static_cast<QWidget&>(*this))
{
    setObjectName(QStringLiteral("NCWindowBackgroundManager"));
    // The manager is never seen; being zero-sized, hidden and transparent to the mouse keeps it
    // from covering or catching clicks meant for the window's controls.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QWidget::setGeometry(0, 0, 0, 0);
    hide();
}

NCWindowBackgroundManager::~NCWindowBackgroundManager()
{
    klNotificationCenter::stopListening(this);
}

void NCWindowBackgroundManager::Open()
{
    // Each manager that opens overwrites the shared static mode with the stored default.
    mode = ns::UserDefaults::standardUserDefaults()->integerForKey(QString::fromLatin1(kModeDefaultsKey));
    // The window is held through a QPointer, so Close can skip removing the appearance observer
    // once the window is gone.
    observedWindow_ = TrueWindow();
    // Before Big Sur, or without a window, no observers are made; both pointers stay null, and
    // Close checks them.
    if (KIV::operatingSystemisAtLeastBigSur && observedWindow_) {
        KLWindowDressing::postWindowActivations();
        windowNotifications = std::make_unique<KLNotificationObserver>();
        windowNotifications->setReceivedMessageHandler(
            [this](KLNotificationObserver&, const QString& name, ns::Notification*) { receivedWindowNotification(name); });
        for (const char* name : kManagerWindowNotifications)
            windowNotifications->addNotificationForObject(Foundation::NSNotificationCenterDefaultCenter(),
                                                          QString::fromLatin1(name), observedWindow_.data());
        themeChangedObserver = std::make_unique<KLKeyValueObserver>();
        themeChangedObserver->setReceivedKeyValueChangeHandler(
            [this](KLKeyValueObserver&, ns::String*, QObject*, ns::Dictionary*, std::intptr_t) {
                receivedKeyValueChange();
            });
        // A switch between light and dark changes effectiveAppearance, which leads to an update
        // that picks the greys matching the new appearance.
        themeChangedObserver->addObserver(observedWindow_.data(), QStringLiteral("effectiveAppearance"), 0, 0);
    }
    klNotificationCenter::listen(this, {QString::fromLatin1(kModeChanged)});
    // In mode 0 the manager does nothing at open, so it does not create a toolbar box and leaves
    // the system colours untouched.
    if (mode != 0)
        updateWindowBackground();
}

void NCWindowBackgroundManager::Close()
{
    // Close empties the handlers without destroying the observers, so notifications that arrive
    // later reach no manager code.
    if (windowNotifications)
        windowNotifications->setReceivedMessageHandler({});
    if (themeChangedObserver) {
        if (observedWindow_)
            themeChangedObserver->removeObserver(observedWindow_.data(), QStringLiteral("effectiveAppearance"));
        themeChangedObserver->setReceivedKeyValueChangeHandler({});
    }
    klNotificationCenter::stopListening(this);
}

void NCWindowBackgroundManager::updateWindowBackground()
{
    fw::Window* window = TrueWindow();
    if (!window)
        return;
    if (mode == 0) {
        // Nil clears an existing box's fill, so it draws nothing, and gives the window its
        // appearance's background back.
        setToolbarColor(nullptr);
        setWindowColor(nullptr);
    } else if (mode == 1) {
        // An active dark window gets toolbar grey 0.16 and background grey 0.09; a light one gets
        // 0.985 and 0.96. An inactive window loses both. Other mode values take neither branch and
        // only repaint.
        if (window->isActiveWindow()) {
            const bool dark = KLWindowDressing::isDark(*window);
            setToolbarColor(KLWindowDressing::grey(dark ? 0.16 : 0.985).get());
            setWindowColor(KLWindowDressing::grey(dark ? 0.09 : 0.96).get());
        } else {
            setToolbarColor(nullptr);
            setWindowColor(nullptr);
        }
    }
    // The repaint lets the window's Paint handler draw the stripes again for the current mode.
    window->update();
}

void NCWindowBackgroundManager::drawWindowBackground(const QWidget& window, fw::Graphics& g)
{
    drawPinStripes(window, g);
}

void NCWindowBackgroundManager::drawPinStripes(const QWidget& window, fw::Graphics& g)
{
    const bool dark = KLWindowDressing::isDark(window);
    // White lines at framework transparency 0xFA (nearly clear) on dark and 0xAA on light, with
    // pen size 2, at y = 0, 4, 8, and so on up to and including the height.
    g.setDrawingColor(fw::RGB(0xFF, 0xFF, 0xFF, dark ? 0xFA : 0xAA));
    g.setPenSize(2);
    for (double y = 0; y <= g.Height(); y += 4)
        g.DrawLine(0, y, g.Width(), y);
}

ns::Color* NCWindowBackgroundManager::toolbarColor() const
{
    return mToolbarBackgroundView ? mToolbarBackgroundView->fillColor() : nullptr;
}

void NCWindowBackgroundManager::setToolbarColor(ns::Color* color)
{
    // Asking for a box can still fail (no toolbar, or a transparent title bar), which leaves the
    // pointer empty; the next check covers that.
    if (color && !mToolbarBackgroundView)
        toolbarBackground(true);
    if (mToolbarBackgroundView)
        mToolbarBackgroundView->setFillColor(color);
}

void NCWindowBackgroundManager::setWindowColor(ns::Color* color)
{
    if (fw::Window* window = TrueWindow())
        KLWindowDressing::setWindowBackgroundColor(*window, color);
}

void NCWindowBackgroundManager::notificationReceived(const QString& name, const QVariant&, const QVariant&)
{
    // This handler does not test the mode, unlike the other handlers, so a change back to 0 is
    // carried out.
    if (fw::eq(name, QString::fromLatin1(kModeChanged)))
        updateWindowBackground();
}

void NCWindowBackgroundManager::receivedKeyValueChange()
{
    if (mode != 0)
        updateWindowBackground();
}

void NCWindowBackgroundManager::receivedWindowNotification(const QString& name)
{
    if (mode != 0
        && (fw::eq(name, QString::fromLatin1(KLWindowDressing::kDidBecomeKey))
            || fw::eq(name, QString::fromLatin1(KLWindowDressing::kDidResignKey))))
        updateWindowBackground();
}

KLToolbarBackgroundBox* NCWindowBackgroundManager::toolbarBackground(bool create)
{
    // Before Big Sur a box is never created, but one that already exists is still handed back.
    if (!KIV::operatingSystemisAtLeastBigSur && !mToolbarBackgroundView)
        return nullptr;
    return KLWindowDressing::toolbarBackground(mToolbarBackgroundView, TrueWindow(), create,
                                               QStringLiteral("NCWindowBackgroundManager.toolbarBackground"));
}
