/*
 * Drives the status bar handler against the fixture's recording tray and desktop. The stored mode
 * decides three things: whether a status item exists, whether the dock icon is hidden while the
 * application is in the background, and whether visible windows hide with it. Switching back
 * restores each one. Further tests cover live mode changes, a desktop without a tray, single and
 * double clicks on the item, and how status item wrappers hand out and reuse their action slots.
 */
#include "statusbar/NSStatusItem.h"
#include "statusbar/statusBarHandler.h"
#include "statusbar/statusBarInfoWindow.h"

#include "statusBarFixture.h"

#include <QCursor>
#include <QGuiApplication>
#include <QWidget>

namespace {

class statusBarHandlerTest : public statusBarFixture {
protected:
    // Must run before a handler is built, since the constructor takes its mode from these
    // defaults.
    void storeMode(qint64 mode)
    {
        userDefaults.defaults->setInteger(mode, statusBarHandler::kModeKey);
    }

    // Counts popovers among all open framework windows, whichever click opened them.
    static int openPopovers()
    {
        int count = 0;
        for (fw::Window* window : fw::Window::openWindows())
            if (dynamic_cast<statusBarInfoWindow*>(window))
                ++count;
        return count;
    }

    // A visible framework window of the application.
    fw::Window* showWindow()
    {
        auto* window = fw::Window::create<fw::Window>();
        window->resize(200, 100);
        window->show();
        return window;
    }
};

}

TEST_F(statusBarHandlerTest, FollowsTheModeAtSwitchingAwayAndBack)
{
    struct Case {
        qint64 mode;
        bool item;
        QList<qint64> policiesAway;
        int windowsHidden;
    };
    // The mode acts as bits. 1 makes the status item, 2 sets activation policy 1 on deactivation
    // to hide the dock icon, and 4 makes visible windows hide with the application. Modes 2, 4 and
    // 6 show that the other bits do nothing without 1.
    const Case cases[] = {
        {0, false, {}, 0}, {2, false, {}, 0}, {4, false, {}, 0}, {6, false, {}, 0},
        {1, true, {}, 0},  {3, true, {1}, 0}, {5, true, {}, 1},  {7, true, {1}, 1},
    };
    // One window serves every case, which works only because each activation below leaves it
    // unflagged again.
    fw::Window* window = showWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        storeMode(c.mode);
        desktop.policies.clear();
        desktop.activations.clear();
        {
            // Scoped to the block so each case's handler and status item are destroyed before the
            // next mode is stored.
            statusBarHandler handler;
            EXPECT_EQ(handler.statusItem() != nullptr, c.item);
            EXPECT_EQ(handler.statusBarIconVisible(), c.item);

            handler.applicationDeactivated();
            EXPECT_EQ(desktop.policies, c.policiesAway);
            EXPECT_EQ(handler.hiddenWindows().size(), c.windowsHidden);
            EXPECT_EQ(applicationActivation::hidesOnDeactivate(*window), c.windowsHidden == 1);

            handler.applicationActivated();
            // Activation clears the flag and empties the record, whichever mode set them.
            EXPECT_FALSE(applicationActivation::hidesOnDeactivate(*window));
            EXPECT_TRUE(handler.hiddenWindows().isEmpty());
            if (c.policiesAway.isEmpty()) {
                EXPECT_FALSE(handler.runningHack());
                EXPECT_TRUE(desktop.activations.isEmpty());
                continue;
            }
            // Prohibited at once, events ignored meanwhile, regular and forward 16 ms later.
            EXPECT_TRUE(handler.runningHack());
            EXPECT_EQ(desktop.policies, QList<qint64>({1, 2}));
            handler.applicationDeactivated();
            handler.applicationActivated();
            EXPECT_EQ(desktop.policies, QList<qint64>({1, 2}));
            // Only after kReactivationDelayMs does regular policy 0 follow, together with an
            // activation with options 3, and the dock icon counts as shown again.
            clock.advance(statusBarHandler::kReactivationDelayMs);
            EXPECT_EQ(desktop.policies, QList<qint64>({1, 2, 0}));
            EXPECT_EQ(desktop.activations, QList<unsigned>({3}));
            EXPECT_FALSE(handler.runningHack());
            EXPECT_FALSE(handler.dockIconHidden());
        }
    }
}

TEST_F(statusBarHandlerTest, RecordsWindowsOnceAndLeavesThoseThatHideAlready)
{
    // Mode 5 combines the item with hiding windows but leaves the dock alone.
    storeMode(5);
    statusBarHandler handler;
    fw::Window* first = showWindow();
    fw::Window* hidesAlready = showWindow();
    applicationActivation::setHidesOnDeactivate(*hidesAlready, true);
    fw::Window* invisible = fw::Window::create<fw::Window>();

    // Only the shown window without the flag is recorded and flagged; the already flagged window
    // and the never shown one are left alone.
    handler.applicationDeactivated();
    ASSERT_EQ(handler.hiddenWindows().size(), 1);
    EXPECT_EQ(handler.hiddenWindows().first(), first);
    EXPECT_FALSE(applicationActivation::hidesOnDeactivate(*invisible));

    fw::Window* later = showWindow();
    // A second deactivation without an activation in between keeps the record and flags no newly
    // shown window.
    handler.applicationDeactivated();
    EXPECT_EQ(handler.hiddenWindows().size(), 1);
    EXPECT_FALSE(applicationActivation::hidesOnDeactivate(*later));

    handler.applicationActivated();
    EXPECT_FALSE(applicationActivation::hidesOnDeactivate(*first));
    // A window flagged by someone else keeps its flag, because activation clears only the recorded
    // windows.
    EXPECT_TRUE(applicationActivation::hidesOnDeactivate(*hidesAlready));
}

TEST_F(statusBarHandlerTest, WindowsThatHideOnDeactivationComeBackWithTheApplication)
{
    fw::Window* window = showWindow();
    applicationActivation::setHidesOnDeactivate(*window, true);
    // Goes straight through the activation hooks, with no handler involved.
    applicationActivation::applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_FALSE(window->isVisible());
    // The flag may be cleared before the application's activation arrives.
    applicationActivation::setHidesOnDeactivate(*window, false);
    applicationActivation::applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(statusBarHandlerTest, ModeChangesTakeEffectAtOnce)
{
    statusBarHandler handler;
    // With nothing stored, the mode is 0 and no item exists.
    EXPECT_EQ(handler.mode(), 0);
    EXPECT_EQ(handler.statusItem(), nullptr);

    handler.setMode(3);
    EXPECT_EQ(handler.mode(), 3);
    ASSERT_NE(handler.statusItem(), nullptr);
    // The item is requested with length -2 and carries the autosave name testItem. Raising the
    // mode to 7 reuses the same item.
    EXPECT_EQ(tray.lengths, QList<double>({-2}));
    EXPECT_EQ(handler.statusItem()->autosaveName(), QStringLiteral("testItem"));
    handler.setMode(7);
    EXPECT_EQ(tray.items.size(), 1u) << "no second item";

    // Mode 7 hides the dock icon on deactivation, and dropping to mode 1 while hidden restores it
    // at once with policy 0.
    handler.applicationDeactivated();
    EXPECT_TRUE(handler.dockIconHidden());
    handler.setMode(1);
    EXPECT_FALSE(handler.dockIconHidden());
    EXPECT_EQ(desktop.policies, QList<qint64>({1, 0}));

    handler.setMode(0);
    EXPECT_EQ(handler.statusItem(), nullptr);
    EXPECT_FALSE(handler.statusBarIconVisible());
    EXPECT_EQ(handler.mode(), 0);
}

TEST_F(statusBarHandlerTest, WithoutATrayTheModeIsKeptAndNothingFails)
{
    // A tray that hands out no item. The handler keeps the stored mode and still hides the dock
    // icon, so only the item is lost.
    tray.available = false;
    storeMode(7);
    statusBarHandler handler;
    EXPECT_EQ(handler.statusItem(), nullptr);
    EXPECT_FALSE(handler.statusBarIconVisible());
    EXPECT_EQ(handler.mode(), 7);
    handler.applicationDeactivated();
    EXPECT_TRUE(handler.dockIconHidden());
}

TEST_F(statusBarHandlerTest, AClickOpensAPopoverAndAQuickSecondOneTheHistory)
{
    storeMode(1);
    statusBarHandler handler;
    ASSERT_NE(tray.last(), nullptr);

    // A first click opens a transient, animated popover and leaves the main window alone.
    tray.last()->click();
    EXPECT_EQ(openPopovers(), 1);
    EXPECT_EQ(application.mainWindowShows, 0);
    auto* popover = dynamic_cast<statusBarInfoWindow*>(fw::Window::openWindows().last());
    ASSERT_NE(popover, nullptr);
    EXPECT_EQ(popover->autoClose(), KLPopover::transient);
    EXPECT_TRUE(popover->animates());
    // The tray tells no place: the popover points at the button, which stands at the pointer.
    const QWidget* button = handler.statusItem()->NSButton();
    EXPECT_EQ(popover->NSPopoverHandle()->anchor(), QRect(button->pos(), button->size()));
    EXPECT_TRUE(button->geometry().contains(QCursor::pos()) || !QGuiApplication::screenAt(QCursor::pos()));

    // Within the double-click interval of the single click, however many come.
    clock.advance(200);
    // The desktop reports a 0.5 s double-click interval. Clicks at 200 and 400 ms each show the
    // main window and activate the application instead of opening another popover.
    tray.last()->click();
    clock.advance(200);
    tray.last()->click();
    EXPECT_EQ(openPopovers(), 1);
    EXPECT_EQ(application.mainWindowShows, 2);
    EXPECT_EQ(desktop.activations.size(), 2);

    // At 1000 ms the click lies past the interval, so it counts as a new single click.
    clock.advance(600);
    tray.last()->click();
    EXPECT_EQ(openPopovers(), 2) << "every single click makes a new popover";
}

TEST_F(statusBarHandlerTest, StatusItemSlotsAreReusedAndAFreedOneIsIgnored)
{
    int fired = 0;
    // Made through NSStatusItem directly, without a handler. Each wrapper's action delegate is
    // identified by a slot number.
    auto first = NSStatusItem::statusItemWithLength(-2);
    auto second = NSStatusItem::statusItemWithLength(-2);
    ASSERT_TRUE(first && second);
    const quint32 firstSlot = NSStatusItem::slotOf(first->actionDelegate());
    const quint32 secondSlot = NSStatusItem::slotOf(second->actionDelegate());
    EXPECT_NE(firstSlot, secondSlot);

    // A target that outlives its wrapper finds nothing.
    const ns::Ref<ns::Object> orphan = ns::Ref<ns::Object>::retained(first->actionDelegate());
    first.reset();
    NSStatusItem::handleAction(orphan.get(), "action:", nullptr);

    // The freed slot is handed out again.
    auto third = NSStatusItem::statusItemWithLength(-2);
    EXPECT_EQ(NSStatusItem::slotOf(third->actionDelegate()), firstSlot);
    third->action = [&fired](NSStatusItem&) { ++fired; };
    EXPECT_TRUE(third->IsEventImplemented(QStringLiteral("action")));
    // The tray's last item belongs to the third wrapper, and its click reaches the action through
    // the reused slot.
    tray.last()->click();
    EXPECT_EQ(fired, 1);

    int reported = 0;
    // An exception thrown from an action reaches the unhandled-exception handler instead of
    // escaping the click.
    fw::setUnhandledExceptionHandler([&reported](std::exception_ptr) { ++reported; });
    third->action = [](NSStatusItem&) { throw std::runtime_error("no popover"); };
    tray.last()->click();
    fw::setUnhandledExceptionHandler({});
    EXPECT_EQ(reported, 1);

    // With its action cleared, a click does nothing and the action event reports as not
    // implemented.
    second->action = nullptr;
    tray.items[1]->click();
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(second->IsEventImplemented(QStringLiteral("action")));

    // Without a tray, making a wrapper gives null.
    tray.available = false;
    EXPECT_EQ(NSStatusItem::statusItemWithLength(-2), nullptr);
}
