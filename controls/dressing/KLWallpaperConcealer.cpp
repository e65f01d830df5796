/*
 * Keeps a neutral grey behind windows that are active while the user's setting is on, or whose
 * concealer forces it. The shared state, the colours, one native observer and the
 * window-to-concealer map are built once by setUpConcealersOnce. Either the first constructor or
 * the first forwardingMap call triggers it. Qt activation events become four window notifications.
 * The observer looks up the concealer that Open registered for that window and calls update.
 * update decides isBlockingWallpaperTinting, paints through KLWindowDressing, announces the
 * decision and raises updatedHandler.
 */
#include "controls/dressing/KLWallpaperConcealer.h"

#include "bridge/Foundation.h"
#include "bridge/messaging/klNotificationCenter.h"
#include "bridge/messaging/nsNotifications.h"
#include "bridge/nsUserDefaults.h"
#include "fw/Scheduler.h"
#include "fw/Text.h"
#include "fw/ui/Window.h"
#include "kit/KIVSystem.h"
#include "kit/ui/KIVDrawing.h"

#include <memory>

namespace {

// The one native observer of every window's key and main notifications.
class KLWallpaperConcealerObserver : public ns::Object {
public:
    KLWallpaperConcealerObserver() : Object(nativeClass()) {}

    static const ns::Class* nativeClass()
    {
        // Built once and never freed. It is a subclass of NSObject, and every observer instance
        // uses it.
        static const ns::Class* const cls =
            new ns::Class(QStringLiteral("KLWallpaperConcealerObserver"), ns::Class::named(u"NSObject"));
        return cls;
    }
};

// Program-wide, made by the first constructor and kept until the program ends.
struct KLWallpaperConcealerShared {
    bool madeOnce = false;
    bool mconcealmentActive = false;
    ns::Ref<ns::Color> colorToolbarbackgroundLight;
    ns::Ref<ns::Color> colorToolbarBackgroundDark;
    ns::Ref<ns::Color> colorWindowBackgroundDark;
    ns::Ref<ns::Color> colorWindowBackgroundLight;
    std::unique_ptr<NSObjectToHostMap> forwardingMap;
    ns::Object* observer = nullptr;
};

KLWallpaperConcealerShared& concealerShared()
{
    // Allocated on the heap and never deleted, so it is still valid in destructors that run late.
    static auto* const shared = new KLWallpaperConcealerShared;
    return *shared;
}

// Each name is subscribed at setup. KLWindowActivationPoster posts all four with the window as the
// object, and the window is the key that the observer looks up.
const char* const kConcealerWindowNotifications[] = {
    KLWindowDressing::kDidBecomeMain, KLWindowDressing::kDidResignMain, KLWindowDressing::kDidBecomeKey,
    KLWindowDressing::kDidResignKey};

void setUpConcealersOnce()
{
    KLWallpaperConcealerShared& shared = concealerShared();
    if (shared.madeOnce)
        return;
    // Before Big Sur the colours stay null; update returns before using them there.
    if (KIV::operatingSystemisAtLeastBigSur) {
        shared.colorToolbarbackgroundLight = KLWindowDressing::grey(0.985);
        shared.colorToolbarBackgroundDark = KLWindowDressing::grey(0.16);
        shared.colorWindowBackgroundDark = KLWindowDressing::grey(0.09);
        shared.colorWindowBackgroundLight = KLWindowDressing::grey(0.96);
    }
    // From here on, every constructor and every forwardingMap call returns at the check above.
    shared.madeOnce = true;

    shared.observer = new KLWallpaperConcealerObserver;
    auto& center = ns::NotificationObservers::of(Foundation::NSNotificationCenterDefaultCenter());
    for (const char* name : kConcealerWindowNotifications)
        center.addObserver(shared.observer, &KLWallpaperConcealer::NSNotificationObserverReceivedMessage,
                           QString::fromLatin1(name), nullptr);
    KLWindowDressing::postWindowActivations();

    // The stored setting is read once. setConcealmentActive writes every change back, so a setting
    // changed before setup is read back here unchanged.
    shared.mconcealmentActive = ns::UserDefaults::standardUserDefaults()->boolForKey(
        QString::fromLatin1(KLWallpaperConcealer::kConcealmentDefaultsKey));
    // The map is made last. Until then NSNotificationObserverReceivedMessage sees no map and drops
    // notifications.
    shared.forwardingMap = std::make_unique<NSObjectToHostMap>();
}

}

KLWallpaperConcealer::KLWallpaperConcealer(QWidget* parent) : QWidget(parent), fw::Control(static_cast<QWidget&>(*this))
{
    setObjectName(QStringLiteral("KLWallpaperConcealer"));
    // The concealer is zero-sized, hidden and transparent to the mouse, so it never covers or
    // intercepts anything in its window.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QWidget::setGeometry(0, 0, 0, 0);
    hide();
    setUpConcealersOnce();
    // A change of appearance calls update to choose between the dark and light greys again.
    klNotificationCenter::listen(this, {QStringLiteral("app.appearanceChanged")});
}

KLWallpaperConcealer::~KLWallpaperConcealer()
{
    if (mToolbarBackgroundView) {
        delete mToolbarBackgroundView.data();
        mToolbarBackgroundView = nullptr;
    }
    klNotificationCenter::stopListening(this);
    // A concealer destroyed without its Close (its window deleted outright) must not leave
    // an entry that a later window at the same address would find.
    NSObjectToHostMap* map = forwardingMap();
    if (map->lastItem && map->lastItem->ref == this)
        map->lastItem.reset();
    map->unregisterViaWeakRef(this);
}

void KLWallpaperConcealer::Open()
{
    // The window is kept so that Close unregisters the same key, even if TrueWindow later answers
    // differently.
    registeredWindow_ = TrueWindow();
    forwardingMap()->register_(registeredWindow_.data(), this);
}

void KLWallpaperConcealer::Close()
{
    NSObjectToHostMap* map = forwardingMap();
    map->unregister(registeredWindow_.data());
    // The last hit would otherwise still lead a later notification of this window here.
    if (map->lastItem && map->lastItem->pointer == quintptr(registeredWindow_.data()))
        map->lastItem.reset();
}

bool KLWallpaperConcealer::concealmentActive()
{
    return concealerShared().mconcealmentActive;
}

void KLWallpaperConcealer::setConcealmentActive(bool value)
{
    KLWallpaperConcealerShared& shared = concealerShared();
    // An unchanged value writes nothing and updates no concealer.
    if (value == shared.mconcealmentActive)
        return;
    shared.mconcealmentActive = value;
    ns::UserDefaults::standardUserDefaults()->setBool(value, QString::fromLatin1(kConcealmentDefaultsKey));
    // Without a map no concealer has been set up, so there is nothing to update.
    if (!shared.forwardingMap)
        return;
    // A copy: an update may register or unregister windows.
    const auto entries = shared.forwardingMap->map;
    for (const auto& entry : entries) {
        // Entries whose QPointer has emptied fail the cast and are skipped.
        if (auto* concealer = qobject_cast<KLWallpaperConcealer*>(entry->ref.data()))
            concealer->update();
    }
}

ns::Color* KLWallpaperConcealer::toolbarBackgroundNSColor() const
{
    return mToolbarBackgroundView ? mToolbarBackgroundView->fillColor() : nullptr;
}

void KLWallpaperConcealer::setToolbarBackgroundNSColor(ns::Color* color)
{
    if (color) {
        // A missing box is created first. When none can be made (no visible toolbar, a transparent
        // titlebar, or before Big Sur), the call returns without setting the override or raising
        // updated.
        if (!mToolbarBackgroundView)
            toolbarBackground(true);
        if (!mToolbarBackgroundView)
            return;
        mOverrideColor = true;
        mToolbarBackgroundView->setFillColor(color);
        mToolbarBackgroundView->setHidden(false);
        raiseUpdated();
        return;
    }
    if (!mToolbarBackgroundView)
        return;
    // A null colour hides and empties the box. update then decides again whether to show it in
    // grey.
    mOverrideColor = false;
    mToolbarBackgroundView->setFillColor(nullptr);
    mToolbarBackgroundView->setHidden(true);
    update();
    raiseUpdated();
}

void KLWallpaperConcealer::setForceForThisWindow(bool value)
{
    if (value == mForceWallpaperConcealment)
        return;
    mForceWallpaperConcealment = value;
    // Only a redraw happens here; the new decision waits for the next update.
    if (fw::Window* window = TrueWindow())
        KIV::NSView_invalidate(*window);
}

void KLWallpaperConcealer::update()
{
    // Before Big Sur, or while disabled, update changes nothing, sends nothing and raises no
    // updated.
    if (!KIV::operatingSystemisAtLeastBigSur || disable)
        return;
    fw::Window* window = TrueWindow();
    if (!window)
        return;
    const KLWallpaperConcealerShared& shared = concealerShared();

    bool mainTest = false;
    // The active window counts as the main one. Example: with the setting on but the system's
    // reduce-tinting default on as well, mainTest stays false, so only forcing can make the
    // concealer block.
    if (concealmentActive()
        && !ns::UserDefaults::standardUserDefaults()->boolForKey(QString::fromLatin1(kReduceDesktopTintingKey)))
        mainTest = window->isActiveWindow();
    isBlockingWallpaperTinting = mainTest || forceForThisWindow();

    if (!mToolbarBackgroundView)
        toolbarBackground(true);

    // Blocking in dark mode uses grey 0.09 for the window and 0.16 for the toolbar; in light mode
    // 0.96 and 0.985. Not blocking clears the window fill.
    const bool dark = KLWindowDressing::isDark(*window);
    KLWindowDressing::setWindowBackgroundColor(
        *window, isBlockingWallpaperTinting
                     ? (dark ? shared.colorWindowBackgroundDark : shared.colorWindowBackgroundLight).get()
                     : nullptr);
    preferredToolbarNSColor = isBlockingWallpaperTinting
                                  ? (dark ? shared.colorToolbarBackgroundDark : shared.colorToolbarbackgroundLight)
                                  : nullptr;

    // While a colour override is set, the box keeps the state that setToolbarBackgroundNSColor
    // gave it.
    if (mToolbarBackgroundView && !mOverrideColor) {
        // The visibility is changed only when it disagrees with the decision, that is, a hidden
        // box while blocking or a shown one while not.
        if (mToolbarBackgroundView->isHidden() == isBlockingWallpaperTinting)
            mToolbarBackgroundView->setHidden(!isBlockingWallpaperTinting);
        if (isBlockingWallpaperTinting)
            mToolbarBackgroundView->setFillColor(preferredToolbarNSColor.get());
    }

    // This is sent on every update, even when the decision is unchanged.
    klNotificationCenter::send(QString::fromLatin1(kChangedStateForWindow), isBlockingWallpaperTinting,
                               QVariant::fromValue(static_cast<QObject*>(window)));
    raiseUpdated();
}

void KLWallpaperConcealer::updateInABit()
{
    if (!KIV::operatingSystemisAtLeastBigSur)
        return;
    fw::CallLater(1, this, [this] { update(); });
}

void KLWallpaperConcealer::notificationReceived(const QString& name, const QVariant&, const QVariant&)
{
    // Other notification names are ignored.
    if (fw::eq(name, QStringLiteral("app.appearanceChanged")))
        update();
}

NSObjectToHostMap* KLWallpaperConcealer::forwardingMap()
{
    // Setup runs first, so the map is never null here; the destructor relies on that.
    setUpConcealersOnce();
    return concealerShared().forwardingMap.get();
}

ns::Object* KLWallpaperConcealer::NSNotificationCenterMyObserver()
{
    return concealerShared().observer;
}

ns::Color* KLWallpaperConcealer::colorToolbarbackgroundLight()
{
    return concealerShared().colorToolbarbackgroundLight.get();
}

ns::Color* KLWallpaperConcealer::colorToolbarBackgroundDark()
{
    return concealerShared().colorToolbarBackgroundDark.get();
}

ns::Color* KLWallpaperConcealer::colorWindowBackgroundDark()
{
    return concealerShared().colorWindowBackgroundDark.get();
}

ns::Color* KLWallpaperConcealer::colorWindowBackgroundLight()
{
    return concealerShared().colorWindowBackgroundLight.get();
}

void KLWallpaperConcealer::NSNotificationObserverReceivedMessage(ns::Object*, ns::Notification* notification)
{
    NSObjectToHostMap* map = concealerShared().forwardingMap.get();
    if (!notification || !map)
        return;
    const void* window = notification->object();
    QPointer<QObject> ref;
    // The last hit is tried first. A cache miss, or a cached ref whose object is gone, falls back
    // to a lookup by the window's address.
    if (map->lastItem && map->lastItem->pointer == quintptr(window))
        ref = map->lastItem->ref;
    if (!ref) {
        if (const auto found = map->lookup(window))
            ref = *found;
    }
    // Windows without a registered concealer find nothing and are ignored.
    if (auto* concealer = qobject_cast<KLWallpaperConcealer*>(ref.data()))
        concealer->update();
}

KLToolbarBackgroundBox* KLWallpaperConcealer::toolbarBackground(bool create)
{
    // Before Big Sur an existing box is still returned, but none is created.
    if (!KIV::operatingSystemisAtLeastBigSur && !mToolbarBackgroundView)
        return nullptr;
    // The helper stores a new box into mToolbarBackgroundView through the reference.
    return KLWindowDressing::toolbarBackground(mToolbarBackgroundView, TrueWindow(), create,
                                               QStringLiteral("KLWallpaperConcealer.toolbarBackground"));
}

void KLWallpaperConcealer::raiseUpdated()
{
    if (updatedHandler)
        updatedHandler();
}
