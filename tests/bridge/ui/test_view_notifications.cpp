/*
 * Tests NSViewNotificationsHandler controls inside windows. Each name added for an object raises
 * the arrival event once. An object already added by one control is served by that control until
 * its window closes. Closing removes the control's observer from the default notification center.
 * ObservingWindow records which of its two handlers heard each name. post sends through the
 * default center, and closeAndDelete closes a window and then flushes deferred deletions so it is
 * gone before the test ends.
 */
#include "bridge/nsSystem.h"
#include "bridge/ui/NSViewNotificationsHandler.h"
#include "fw/ui/Window.h"

#include <QCoreApplication>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

// A window carrying two handler controls, as the windows that use them do.
class ObservingWindow : public fw::Window {
public:
    // Both handlers are children of the window, so they close and go away with it.
    ObservingWindow() : first(new NSViewNotificationsHandler(this)), second(new NSViewNotificationsHandler(this))
    {
        for (NSViewNotificationsHandler* handler : {first, second})
            handler->setNotificationArrivedHandler([this](NSViewNotificationsHandler& control, const QString& name,
                                                          const void* object, ns::Notification* notification) {
                // The prefix records which handler fired. The check confirms that the object
                // passed in is the notification's own object.
                heard << QString(&control == first ? "first:" : "second:") + name;
                EXPECT_EQ(object, notification->object());
            });
    }

    NSViewNotificationsHandler* first;
    NSViewNotificationsHandler* second;
    QStringList heard;
};

void post(const QString& name, const void* object)
{
    ns::NotificationObservers::of(ns::NotificationCenter::defaultCenter()).postNotificationName(name, object);
}

void closeAndDelete(fw::Window* window)
{
    window->close();
    // Windows delete themselves after closing, on the event loop, so deferred deletions are
    // flushed here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(ViewNotificationsHandlerTest, EachNameOfAnObjectRaisesTheEventOnce)
{
    QWidget view, otherView;
    auto* window = fw::Window::create<ObservingWindow>();
    window->first->addNotificationForObject("NSViewBoundsDidChangeNotification", &view);
    window->first->addNotificationForObject("NSViewFrameDidChangeNotification", &view);
    post("NSViewBoundsDidChangeNotification", &view);
    post("NSViewFrameDidChangeNotification", &view);
    // otherView was never added, so this post raises nothing.
    post("NSViewBoundsDidChangeNotification", &otherView);
    EXPECT_EQ(window->heard,
              QStringList({"first:NSViewBoundsDidChangeNotification", "first:NSViewFrameDidChangeNotification"}));
    closeAndDelete(window);
}

TEST(ViewNotificationsHandlerTest, AnObjectIsServedByTheFirstControlThatAddedItUntilItCloses)
{
    QWidget view;
    auto* earlier = fw::Window::create<ObservingWindow>();
    auto* later = fw::Window::create<ObservingWindow>();
    earlier->first->addNotificationForObject("NSViewBoundsDidChangeNotification", &view);
    later->first->addNotificationForObject("NSViewBoundsDidChangeNotification", &view);

    // One delivery per subscription, both to the control that registered the view first.
    post("NSViewBoundsDidChangeNotification", &view);
    // Two entries here mean the later window's registration was answered by the earlier window's
    // control.
    EXPECT_EQ(earlier->heard, QStringList({"first:NSViewBoundsDidChangeNotification",
                                           "first:NSViewBoundsDidChangeNotification"}));
    // The later window hears nothing while the earlier one is still open.
    EXPECT_TRUE(later->heard.isEmpty());

    // Once the earlier window is gone, the later registration takes over and hears one delivery.
    closeAndDelete(earlier);
    post("NSViewBoundsDidChangeNotification", &view);
    EXPECT_EQ(later->heard, QStringList({"first:NSViewBoundsDidChangeNotification"}));
    closeAndDelete(later);
}

TEST(ViewNotificationsHandlerTest, AfterCloseNothingIsRaisedAndTheObserverIsGone)
{
    QWidget view;
    QPointer<ObservingWindow> window = fw::Window::create<ObservingWindow>();
    EXPECT_NE(window->second->myObserver(), nullptr) << "made on Open even without any name";
    window->first->addNotificationForObject("NSViewBoundsDidChangeNotification", &view);
    const ns::Object* observer = window->first->myObserver();
    // This pointer into the window stays usable after close, because deletion waits for the
    // sendPostedEvents call below.
    QStringList* heard = &window->heard;

    window->close();
    // Closing clears the observer of both handlers, not only the one that added a name.
    EXPECT_EQ(window->first->myObserver(), nullptr);
    EXPECT_EQ(window->second->myObserver(), nullptr);
    EXPECT_EQ(ns::NotificationObservers::of(ns::NotificationCenter::defaultCenter()).registrationCount(observer), 0);
    post("NSViewBoundsDidChangeNotification", &view);
    EXPECT_TRUE(heard->isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The QPointer turns null once the deferred deletion has run.
    EXPECT_TRUE(window.isNull());
}

}
