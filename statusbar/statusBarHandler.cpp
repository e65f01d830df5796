/*
 * Keeps the application's menu-bar presence in step with the stored mode bits. Each handler
 * registers itself in a process-wide list whose newest entry current() returns, and it builds or
 * drops its status item as the mode asks. A click on the item opens a status popover, and a double
 * click brings up the history window. Deactivation hides the Dock icon and the visible windows and
 * activation undoes both, with runningHack_ muting the activation events that the policy switches
 * cause until applicationActivate runs.
 */
#include "statusbar/statusBarHandler.h"

#include "statusbar/NSStatusItem.h"
#include "statusbar/applicationActivation.h"
#include "statusbar/statusBarInfoWindow.h"

#include "bridge/AppKitImages.h"
#include "bridge/Foundation.h"
#include "bridge/nsUserDefaults.h"
#include "fw/Scheduler.h"
#include "fw/ui/Window.h"
#include "history/window/historyApplication.h"
#include "kit/KIVHelpers.h"
#include "kit/KIVSystem.h"

namespace {

// Every constructed handler until its destruction, oldest first.
QList<statusBarHandler*>& liveStatusBarHandlers()
{
    static QList<statusBarHandler*> handlers;
    return handlers;
}

ns::UserDefaults& statusBarDefaults()
{
    // Uses the Foundation layer's standard defaults object when one is set, otherwise asks for the
    // standard defaults.
    return Foundation::NSUserDefaults_standard ? *Foundation::NSUserDefaults_standard
                                               : *ns::UserDefaults::standardUserDefaults();
}

bool modeHasBit(qint64 mode, qint64 bit)
{
    return KIV::hasBitSet(quint64(mode), quint64(bit));
}

}

statusBarHandler::statusBarHandler()
{
    liveStatusBarHandlers().append(this);
    applicationActivation::followApplicationState();
    if (modeHasBit(mode(), kShowStatusItem))
        statusBarItemBuild();
}

statusBarHandler::~statusBarHandler()
{
    // Removes only this entry, so current() falls back to the previous handler or null.
    liveStatusBarHandlers().removeOne(this);
}

statusBarHandler* statusBarHandler::current()
{
    return liveStatusBarHandlers().isEmpty() ? nullptr : liveStatusBarHandlers().last();
}

qint64 statusBarHandler::mode() const
{
    return statusBarDefaults().integerForKey(kModeKey);
}

void statusBarHandler::setMode(qint64 value)
{
    statusBarDefaults().setInteger(value, kModeKey);
    // Clearing bit 2 brings the Dock icon back at once only when this handler had hidden it;
    // setting the bit waits for the next deactivation.
    if (!modeHasBit(value, kHideDockIcon) && dockIconHidden_) {
        applicationActivation::current().setActivationPolicy(applicationActivation::regular);
        dockIconHidden_ = false;
    }
    // Clearing bit 1 drops a visible item, and setting it builds one only when none exists, so a
    // repeated set makes no second item. A failed build leaves statusItem_ null and is tried again
    // on each later set with bit 1.
    if (!modeHasBit(value, kShowStatusItem) && statusBarIconVisible_ && statusItem_)
        statusBarItemDestroy();
    else if (modeHasBit(value, kShowStatusItem) && !statusItem_)
        statusBarItemBuild();
}

void statusBarHandler::statusBarItemBuild()
{
    statusItem_ = NSStatusItem::statusItemWithLength(NSStatusItem::kSquareLength);
    if (!statusItem_) {
        // Without a tray the mode stays as the user chose it, for a desktop that has one.
        static bool reported = false;
        if (!reported) {
            reported = true;
            KIV::log(QStringLiteral("statusBarHandler.statusBarItemBuild: the desktop shows no status items"));
        }
        return;
    }
    statusItem_->setAutosaveName(QStringLiteral("testItem"));
    if (const ns::Ref<ns::Image> icon = AppKit::NSImage_withName(QStringLiteral("menubarIcon"))) {
        QImage shape = icon->image();
        // Without an image named menubarIcon the item gets no image.
        AppKit::setTemplateImage(shape, true);
        statusItem_->setImage(ns::make<ns::Image>(shape).get());
    }
    // The action captures this; statusBarItemDestroy clears it before releasing the item.
    statusItem_->action = [this](NSStatusItem& item) { statusItemAction(item); };
    // Set only after a successful build, so the flag stays false when no tray exists.
    statusBarIconVisible_ = true;
}

void statusBarHandler::statusBarItemDestroy()
{
    if (statusItem_) {
        statusItem_->action = nullptr;
        statusItem_.reset();
    }
    // Cleared even when no item existed, so the flag is false after any destroy.
    statusBarIconVisible_ = false;
}

void statusBarHandler::statusItemAction(NSStatusItem& item)
{
    // Dividing by 60 puts the tick difference on the scale of doubleClickInterval. lastClick moves
    // only on the popover path, so clicks that follow a double click are still measured from the
    // last single click.
    const double sinceLastClick = (double(fw::Ticks()) - lastClick) / 60;
    if (applicationActivation::current().doubleClickInterval() > sinceLastClick) {
        applicationActivate();
        historyApplication::current().showMainWindow();
        return;
    }
    auto* popover = fw::Window::create<statusBarInfoWindow>();
    popover->setAutoClose(KLPopover::transient);
    popover->setAnimates(true);
    popover->showForView(item.NSButton(), KLPopover::minYEdge);
    lastClick = double(fw::Ticks());
}

void statusBarHandler::applicationDeactivated()
{
    // While a policy switch is running, or without the status item bit, deactivation changes
    // nothing.
    if (runningHack_ || !modeHasBit(mode(), kShowStatusItem))
        return;
    // Windows are gathered only while none are held, so a second deactivation before reactivation
    // adds no duplicates.
    if (modeHasBit(mode(), kHideWindows) && hiddenWindows_.isEmpty()) {
        const QList<fw::Window*> windows = fw::Window::openWindows();
        for (qsizetype i = windows.size() - 1; i >= 0; --i) {
            fw::Window* window = windows[i];
            // A window shown inside a popover has no window of its own to hide.
            if (!window->isWindow() || !window->isVisible() || applicationActivation::hidesOnDeactivate(*window))
                continue;
            // Only windows this handler switched are recorded, so windows that already hid on
            // deactivation keep that setting when activation restores the others.
            hiddenWindows_.append(window);
            applicationActivation::setHidesOnDeactivate(*window, true);
        }
    }
    if (modeHasBit(mode(), kHideDockIcon)) {
        // The accessory policy takes the Dock icon away; dockIconHidden_ tells setMode and
        // applicationActivated to restore it.
        applicationActivation::current().setActivationPolicy(applicationActivation::accessory);
        dockIconHidden_ = true;
    }
}

void statusBarHandler::applicationActivated()
{
    if (runningHack_)
        return;
    // QPointer entries of windows destroyed in the meantime are null and are skipped.
    if (!hiddenWindows_.isEmpty()) {
        for (const QPointer<QWidget>& window : hiddenWindows_)
            if (window)
                applicationActivation::setHidesOnDeactivate(*window, false);
        hiddenWindows_.clear();
    }
    if (dockIconHidden_) {
        // The policy switches raise activations of their own, which runningHack keeps out.
        runningHack_ = true;
        applicationActivation::current().setActivationPolicy(applicationActivation::prohibited);
        // applicationActivate restores the regular policy and clears runningHack_ 16 ms later;
        // until then both activation handlers return at once.
        fw::CallLater(kReactivationDelayMs, this, [this] { applicationActivate(); });
    }
}

void statusBarHandler::applicationActivate()
{
    if (dockIconHidden_) {
        applicationActivation::current().setActivationPolicy(applicationActivation::regular);
        dockIconHidden_ = false;
    }
    applicationActivation::current().activateWithOptions(applicationActivation::kActivateAllWindows |
                                                         applicationActivation::kActivateIgnoringOtherApps);
    // Cleared last, so the next real deactivation acts again.
    runningHack_ = false;
}
