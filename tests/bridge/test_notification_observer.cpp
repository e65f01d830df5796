/*
 * Tests KLNotificationObserver against notification centres: each observer registers names on a
 * centre, optionally filtered by sender, and the centre calls the handler set by
 * setReceivedMessageHandler with the observer, the name and the notification. The fixture gives
 * every test a fresh centre and a journal that recording observers append "id:name" to, so
 * delivery order can be compared as one list. Other tests cover slot reuse for observer handles,
 * sender filters, removal and destruction, delivery order while registrations change mid-delivery,
 * and the default and workspace centres fed by Qt locale events and the simulated workspace
 * poster.
 */
#include "bridge/messaging/KLNotificationObserver.h"
#include "bridge/messaging/nsNotifications.h"
#include "bridge/nsAppKit.h"
#include "bridge/nsSystem.h"
#include "platform/WorkspaceNotifications.h"

#include <QCoreApplication>
#include <QEvent>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Native object built from the class registered as NSNotificationCenter, so each fixture owns a
// separate centre rather than posting on the default one.
class NativeCenter : public ns::Object {
public:
    NativeCenter() : Object(ns::requireClass(u"NSNotificationCenter")) {}
};

// Reads the slot index that KLNotificationObserver keeps in the observer's handle; tests compare
// these indexes to see which freed slot a new observer received.
uint32_t slotOf(const KLNotificationObserver& observer)
{
    return KLNotificationObserver::slotIndexOf(observer.observerHandle());
}

// An observer that writes "id:name" for every event it raises.
std::unique_ptr<KLNotificationObserver> recording(const QString& id, QStringList& journal)
{
    auto observer = std::make_unique<KLNotificationObserver>();
    // The id is copied into the lambda but the journal is captured by reference, so the journal
    // must outlive every delivery to this observer.
    observer->setReceivedMessageHandler([id, &journal](KLNotificationObserver&, const QString& name, ns::Notification*) {
        journal << id + ":" + name;
    });
    return observer;
}

class NotificationObserverTest : public ::testing::Test {
protected:
    void post(const QString& name, const void* sender = nullptr)
    {
        // Posts through the observer list kept for this fixture's own centre, so these posts never
        // reach the default or workspace centres.
        ns::NotificationObservers::of(center.get()).postNotificationName(name, sender);
    }

    ns::Ref<NativeCenter> center = ns::make<NativeCenter>();
    QStringList journal;
};

TEST_F(NotificationObserverTest, EventsCarryTheNameAndTheNotificationAtOnce)
{
    KLNotificationObserver observer;
    ns::Notification* seen = nullptr;
    QString seenName;
    observer.setReceivedMessageHandler([&](KLNotificationObserver& self, const QString& name, ns::Notification* n) {
        EXPECT_EQ(&self, &observer);
        seenName = name;
        seen = n;
    });
    observer.addNotification(center.get(), "NSWorkspaceWillSleepNotification");
    const auto notification = ns::make<ns::Notification>("NSWorkspaceWillSleepNotification", nullptr);
    // An existing notification object is posted, rather than a name, so the handler's pointer can
    // be compared with this exact object.
    ns::NotificationObservers::of(center.get()).postNotification(notification.get());
    EXPECT_EQ(seenName, "NSWorkspaceWillSleepNotification");
    EXPECT_EQ(seen, notification.get());
    // A count of 1 means only the local Ref holds it after delivery: neither the centre nor the
    // handler call kept a retain.
    EXPECT_EQ(notification->retainCount(), 1) << "the handler's notification is not retained for it";

    seen = nullptr;
    post("NSWorkspaceDidWakeNotification");
    EXPECT_EQ(seen, nullptr) << "only the observed name";
}

TEST_F(NotificationObserverTest, FreedSlotsAreReusedOldestFirstAndOthersKeepTheirs)
{
    auto first = recording("first", journal);
    auto second = recording("second", journal);
    auto third = recording("third", journal);
    // Slots are read before the observers are destroyed, because the handles go away with them.
    const uint32_t firstSlot = slotOf(*first), thirdSlot = slotOf(*third);
    // second stays alive and registered to show that reusing freed slots does not disturb a live
    // observer.
    second->addNotification(center.get(), "n");
    first.reset();
    third.reset();

    // Slots freed before this test come first; then the first one's, then the third's.
    std::vector<std::unique_ptr<KLNotificationObserver>> made;
    std::vector<uint32_t> handedOut;
    // Keeps creating observers until first's freed slot comes back; slots freed by earlier tests
    // are handed out before it, so how many are needed varies, and the assertion caps it at 1000.
    while (std::find(handedOut.begin(), handedOut.end(), firstSlot) == handedOut.end()) {
        made.push_back(recording("new", journal));
        handedOut.push_back(slotOf(*made.back()));
        ASSERT_LT(handedOut.size(), 1000u);
    }
    made.push_back(recording("next", journal));
    // first was freed before third, so right after first's slot comes back the next allocation
    // must be third's slot.
    EXPECT_EQ(slotOf(*made.back()), thirdSlot);

    made.back()->addNotification(center.get(), "n");
    post("n");
    // The many "new" observers share the journal but never added a name, so only second and next
    // are recorded.
    EXPECT_EQ(journal, QStringList({"second:n", "next:n"}));
}

TEST_F(NotificationObserverTest, SenderFilterRemovalAndDestruction)
{
    QObject windowA, windowB;
    auto observer = recording("o", journal);
    // This registration matches only when the sender is windowA; the one after it has no sender
    // filter and matches any sender.
    observer->addNotificationForObject(center.get(), "NSWindowDidBecomeKeyNotification", &windowA);
    observer->addNotification(center.get(), "NSViewFrameDidChangeNotification");

    post("NSWindowDidBecomeKeyNotification", &windowB);
    post("NSWindowDidBecomeKeyNotification", &windowA);
    post("NSViewFrameDidChangeNotification", &windowB);
    // Of the three posts, the filtered name sent from windowB is dropped, leaving two entries.
    EXPECT_EQ(journal, QStringList({"o:NSWindowDidBecomeKeyNotification", "o:NSViewFrameDidChangeNotification"}));

    // Removal names the same centre, name and sender as the registration it undoes.
    observer->removeNotification(center.get(), "NSWindowDidBecomeKeyNotification", &windowA);
    post("NSWindowDidBecomeKeyNotification", &windowA);
    EXPECT_EQ(journal.size(), 2);

    // The handle is kept only to pass to registrationCount after the observer has been destroyed.
    const ns::Object* handle = observer->observerHandle();
    // One registration remains: the unfiltered frame-change name.
    EXPECT_EQ(ns::NotificationObservers::of(center.get()).registrationCount(handle), 1);
    observer.reset();
    // Destroying the observer removes its remaining registration, so the post below adds nothing
    // to the journal.
    EXPECT_EQ(ns::NotificationObservers::of(center.get()).registrationCount(handle), 0);
    post("NSViewFrameDidChangeNotification", &windowB);
    EXPECT_EQ(journal.size(), 2);
}

TEST_F(NotificationObserverTest, WithoutAHandlerNotificationsHaveNoEffect)
{
    KLNotificationObserver observer;
    observer.addNotification(center.get(), "n");
    // No handler is set yet, so this delivery has no effect and the journal stays empty.
    post("n");
    observer.setReceivedMessageHandler([this](KLNotificationObserver& self, const QString& name, ns::Notification*) {
        journal << name;
        // The handler clears itself while it runs, so of the next two posts only the first is
        // recorded.
        self.setReceivedMessageHandler({});
    });
    post("n");
    post("n");
    EXPECT_EQ(journal, QStringList({"n"}));
}

TEST_F(NotificationObserverTest, TheCentreCallsInRegistrationOrderWithChangesDuringDeliveryTakingEffect)
{
    auto a = recording("a", journal);
    auto b = recording("b", journal);
    std::unique_ptr<KLNotificationObserver> late;
    // Replaces the handler that recording() set; late, b and the journal are captured by
    // reference.
    a->setReceivedMessageHandler([&](KLNotificationObserver&, const QString& name, ns::Notification*) {
        journal << "a:" + name;
        if (!late) {
            // b leaves before it is reached; late joins too late for this notification.
            b->removeNotification(center.get(), "n", nullptr);
            late = recording("late", journal);
            late->addNotification(center.get(), "n");
        }
    });
    a->addNotification(center.get(), "n");
    b->addNotification(center.get(), "n");
    // a is registered twice for the same name, and each registration is called.
    a->addNotification(center.get(), "n");
    post("n");
    // First post: a's first registration removes b, so b is skipped, and adds late, which this
    // delivery does not reach; a's second registration finds late already set and only records.
    EXPECT_EQ(journal, QStringList({"a:n", "a:n"})) << "a registered twice hears it twice";
    post("n");
    // Second post follows registration order: a twice, then late; b is no longer registered.
    EXPECT_EQ(journal.mid(2), QStringList({"a:n", "a:n", "late:n"}));
}

TEST_F(NotificationObserverTest, TheDefaultCentrePostsTheLocaleChange)
{
    auto observer = recording("o", journal);
    observer->addNotification(ns::NotificationCenter::defaultCenter(), "kCFLocaleCurrentLocaleDidChangeNotification");
    // Sending a Qt LocaleChange event to the application instance makes the default centre post
    // the locale notification before sendEvent returns, as the check right after shows; a
    // QCoreApplication instance must exist.
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    EXPECT_EQ(journal, QStringList({"o:kCFLocaleCurrentLocaleDidChangeNotification"}));
}

TEST_F(NotificationObserverTest, TheWorkspaceCentreHearsWhatTheSimulatedMacPosts)
{
    KLNotificationObserver observer;
    QStringList heard;
    const void* sender = nullptr;
    QString reason;
    observer.setReceivedMessageHandler([&](KLNotificationObserver&, const QString& name, ns::Notification* n) {
        heard << name;
        sender = n->object();
        // userInfo may be null and the reason key may be missing or not a string; each of these
        // leaves reason empty.
        const auto* value = n->userInfo() ? ns::cast<ns::String>(n->userInfo()->valueForKey("reason")) : nullptr;
        reason = value ? value->string() : QString();
    });
    // Only sleep and wake are observed on the workspace centre.
    for (const char* name : {platform::kWillSleepNotification, platform::kDidWakeNotification})
        observer.addNotification(ns::workspaceNotificationCenter(), name);

    auto& mac = platform::WorkspaceNotifications::shared();
    // Screens-did-sleep is posted but not observed, so heard gains nothing from it.
    mac.post(platform::kScreensDidSleepNotification);
    mac.post(platform::kWillSleepNotification, {{"reason", "Idle Sleep"}});
    EXPECT_EQ(reason, "Idle Sleep");
    mac.post(platform::kDidWakeNotification);
    EXPECT_EQ(heard, QStringList({platform::kWillSleepNotification, platform::kDidWakeNotification}));
    EXPECT_EQ(sender, ns::Workspace::shared());
    // The last delivery was the wake, posted with no userInfo, so reason was reset to empty; its
    // sender, like the sleep's, is the shared workspace object.
    EXPECT_EQ(reason, "");
}

}
