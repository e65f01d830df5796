/*
 * Tests the KIV notification observer, which registers one native observer per notification name
 * and queues each notification that arrives. Handlers are called only from a repeating timer every
 * 500 ticks, and a ManualClock drives that timer here. The fixture routes Qt log output into log
 * and exceptions escaping handlers into unhandled, and it resets the observer after every test.
 * Tests post on private centres through ns::NotificationObservers and check four things: journal
 * order, queue count, native registration count and retain count. Together these show that each
 * notification is held while queued and released exactly once.
 */
#include "kit/KIVNotificationObserver.h"

#include "bridge/nsAppKit.h"
#include "bridge/nsSystem.h"
#include "fw/Scheduler.h"
#include "platform/WorkspaceNotifications.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace {

class TestCenter : public ns::Object {
public:
    // Each test gets its own bare NSNotificationCenter-class objects, apart from the system
    // centres.
    TestCenter() : Object(ns::requireClass(u"NSNotificationCenter")) {}
};

// A program object whose method writes "id:name" into a journal and keeps what it saw.
class Recorder : public QObject {
public:
    // journal is held by reference and must outlive the recorder.
    Recorder(QString id, QStringList& journal) : id_(std::move(id)), journal_(journal) {}

    void receivedMessage(const QString& name, ns::Notification* notification)
    {
        journal_ << id_ + ":" + name;
        seen.push_back(notification);
        // Sender and retain count are read during the call, while the notification is certainly
        // alive.
        senders.push_back(notification->object());
        retainCounts.push_back(notification->retainCount());
    }

    // Addresses only: a notification may be gone once its handlers have run.
    std::vector<const ns::Notification*> seen;
    std::vector<const void*> senders;
    std::vector<long> retainCounts;

private:
    QString id_;
    QStringList& journal_;
};

// The Qt message handler is a plain function with no context, so it reaches the list through this
// pointer; while the pointer is null, messages are dropped.
QStringList* gObserverLog = nullptr;
void collectObserverLog(QtMsgType, const QMessageLogContext&, const QString& text)
{
    if (gObserverLog)
        gObserverLog->append(text);
}

class KIVNotificationObserver : public testing::Test {
protected:
    void SetUp() override
    {
        gObserverLog = &log;
        // The previous handler is kept so TearDown can reinstall it.
        previousHandler_ = qInstallMessageHandler(collectObserverLog);
        // Escaped exceptions are rethrown only to read their text; only std::exception is caught
        // here.
        fw::setUnhandledExceptionHandler([this](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                unhandled << QString::fromUtf8(e.what());
            }
        });
    }
    void TearDown() override
    {
        // The reset runs first, so no subscription or queued notification carries over to the next
        // test.
        KIV::resetNotificationObserverForTesting();
        fw::setUnhandledExceptionHandler({});
        qInstallMessageHandler(previousHandler_);
        gObserverLog = nullptr;
    }

    void subscribe(const QString& name, Recorder& recorder, ns::Object* on = nullptr, const void* object = nullptr)
    {
        // A null centre falls back to the fixture's own centre; object, when given, is the sender
        // to filter on.
        KIV::NSNotificationCenterAddObserver(on ? on : center.get(), name, {&recorder, &Recorder::receivedMessage},
                                             object);
    }
    void post(const QString& name, ns::Object* on = nullptr, const void* sender = nullptr)
    {
        ns::NotificationObservers::of(on ? on : center.get()).postNotificationName(name, sender);
    }
    int registrations(ns::Object* on) const
    {
        // Counts native registrations of the kit's single observer object on the given centre.
        return ns::NotificationObservers::of(on).registrationCount(KIV::NSNotificationCenterMyObserver());
    }

    // Nothing is delivered unless a test advances this clock.
    fw::ManualClock clock;
    ns::Ref<TestCenter> center = ns::make<TestCenter>();
    ns::Ref<TestCenter> otherCenter = ns::make<TestCenter>();
    QStringList journal;
    QStringList log;
    QStringList unhandled;

private:
    QtMessageHandler previousHandler_ = nullptr;
};

TEST_F(KIVNotificationObserver, OnlyTheTimerDeliversAndInOrderOfArrivalAcrossNames)
{
    Recorder a("a", journal);
    for (const char* name : {"A", "B", "C"})
        subscribe(name, a);

    // Posting only queues: the journal stays empty and the queue count rises to 3.
    post("B");
    post("A");
    post("C");
    EXPECT_TRUE(journal.isEmpty());
    EXPECT_EQ(KIV::NSNotificationCenterReceivedMessageCount(), 3);

    // 499 ticks are not enough; one more delivers all three in order of arrival (B, A, C) rather
    // than by name.
    clock.advance(499);
    EXPECT_TRUE(journal.isEmpty());
    clock.advance(1);
    EXPECT_EQ(journal, QStringList({"a:B", "a:A", "a:C"}));
    EXPECT_EQ(KIV::NSNotificationCenterReceivedMessageCount(), 0);

    // The timer goes on repeating, with or without anything queued.
    clock.advance(500);
    post("A");
    // The tick at 1000 found nothing queued, so the A posted after it waits until 1500.
    clock.advance(499);
    EXPECT_EQ(journal.size(), 3);
    clock.advance(1);
    EXPECT_EQ(journal.last(), "a:A");
}

TEST_F(KIVNotificationObserver, HandlersOfANameRunInSubscriptionOrderWithTheSameNotification)
{
    Recorder first("first", journal), second("second", journal), elsewhere("elsewhere", journal);
    subscribe("X", first);
    const auto function = [this](const QString& name, ns::Notification*) { journal << "function:" + name; };
    KIV::NSNotificationCenterAddObserver(center.get(), "X", {function});
    subscribe("X", second);
    subscribe("Y", elsewhere);

    for (int round = 0; round < 2; ++round) {
        // A fresh notification each round shows that the very same object reaches every handler of
        // X.
        const auto notification = ns::make<ns::Notification>("X", nullptr);
        ns::NotificationObservers::of(center.get()).postNotification(notification.get());
        EXPECT_EQ(notification->retainCount(), 2) << "the queue holds its own reference";
        clock.advance(500);
        EXPECT_EQ(first.seen.back(), notification.get());
        EXPECT_EQ(second.seen.back(), notification.get());
        // The last handler still sees a count of 2, so the queue lets go only after it; the count
        // then falls back to 1.
        EXPECT_EQ(second.retainCounts.back(), 2) << "let go only after the last handler";
        EXPECT_EQ(notification->retainCount(), 1);
    }
    // Handlers of one name run in subscription order, free functions and member handlers alike,
    // and the handler for Y never runs.
    EXPECT_EQ(journal, QStringList({"first:X", "function:X", "second:X", "first:X", "function:X", "second:X"}));
    EXPECT_TRUE(elsewhere.seen.empty());
}

TEST_F(KIVNotificationObserver, EachNameIsSubscribedNativelyOnceWithItsFirstCentreAndSender)
{
    Recorder any("any", journal), other("other", journal), filtered("filtered", journal);
    // Only the addresses of these two objects are used, as distinct sender identities.
    const int sender = 0, stranger = 0;

    subscribe("N", any);
    // No native registration is made on otherCenter: the name is already registered on the first
    // centre, and the later centre and sender are ignored.
    subscribe("N", other, otherCenter.get());
    subscribe("N", filtered, center.get(), &sender);
    EXPECT_EQ(KIV::NSNotificationCenterMyObserver()->className(), "KLNotificationObserver");
    EXPECT_EQ(registrations(center.get()), 1);
    EXPECT_EQ(registrations(otherCenter.get()), 0);

    // A post on otherCenter reaches no handler and queues nothing.
    post("N", otherCenter.get());
    EXPECT_EQ(KIV::NSNotificationCenterReceivedMessageCount(), 0);
    // The first subscription of N had no sender, so a post from a stranger is delivered to all
    // three handlers, including the one given &sender.
    post("N", center.get(), &stranger);
    clock.advance(500);
    EXPECT_EQ(journal, QStringList({"any:N", "other:N", "filtered:N"}));

    // The first subscription's sender holds for the name, also against a later "any".
    journal.clear();
    // M's first subscription fixes &sender as its filter. The stranger's post is dropped, and the
    // sender's post reaches both handlers, including the later one that asked for any sender.
    subscribe("M", filtered, center.get(), &sender);
    subscribe("M", any);
    post("M", center.get(), &stranger);
    post("M", center.get(), &sender);
    clock.advance(500);
    EXPECT_EQ(journal, QStringList({"filtered:M", "any:M"}));
    // One native registration per name: N and M.
    EXPECT_EQ(registrations(center.get()), 2);
}

TEST_F(KIVNotificationObserver, WithoutACentreNothingIsSubscribed)
{
    Recorder a("a", journal);
    // With a null centre nothing is subscribed and the native observer is not even created.
    KIV::NSNotificationCenterAddObserver(nullptr, "L", {&a, &Recorder::receivedMessage});
    EXPECT_EQ(KIV::NSNotificationCenterMyObserver(), nullptr);

    // A single "a:L" after subscribing normally shows that the null-centre call left no handler
    // behind.
    subscribe("L", a);
    post("L");
    clock.advance(500);
    EXPECT_EQ(journal, QStringList({"a:L"}));
}

TEST_F(KIVNotificationObserver, NilHandlersAndHandlersWhoseObjectHasGoneDoNothing)
{
    auto gone = std::make_unique<Recorder>("gone", journal);
    Recorder stays("stays", journal);
    subscribe("G", *gone);
    // An empty handler is accepted and does nothing, as does a function bound to a null receiver
    // below.
    KIV::NSNotificationCenterAddObserver(center.get(), "G", {});
    QObject* noReceiver = nullptr;
    const auto unbound = [this](const QString&, ns::Notification*) { journal << "unbound"; };
    KIV::NSNotificationCenterAddObserver(center.get(), "G", {noReceiver, unbound});
    subscribe("G", stays);

    post("G");
    // The recorder is destroyed after the post but before delivery, so its handler must be skipped
    // rather than called on a dead object.
    gone.reset();
    clock.advance(500);
    EXPECT_EQ(journal, QStringList({"stays:G"}));
}

TEST_F(KIVNotificationObserver, NotificationsPostedDuringATickArriveInTheSameTickAfterTheQueuedOnes)
{
    Recorder a("a", journal);
    subscribe("echo", a);
    subscribe("other", a);
    const auto poster = [this](const QString& name, ns::Notification*) {
        journal << "poster:" + name;
        // The echo is posted from inside a handler, in the middle of a tick.
        post("echo");
    };
    KIV::NSNotificationCenterAddObserver(center.get(), "first", {poster});
    post("first");
    post("other");
    clock.advance(500);
    // The echo is appended behind the already queued "other" and is still delivered within the
    // same tick, leaving the queue empty.
    EXPECT_EQ(journal, QStringList({"poster:first", "a:other", "a:echo"}));
    EXPECT_EQ(KIV::NSNotificationCenterReceivedMessageCount(), 0);
}

TEST_F(KIVNotificationObserver, AHandlerSubscribedDuringATickHearsTheNextNotification)
{
    Recorder late("late", journal);
    const auto early = [this, &late](const QString& name, ns::Notification*) {
        journal << "early:" + name;
        // The check is true only on the first call, so late is subscribed once, mid-tick.
        if (journal.size() == 1)
            subscribe("S", late);
    };
    KIV::NSNotificationCenterAddObserver(center.get(), "S", {early});
    post("S");
    clock.advance(500);
    // The late handler misses the notification being delivered when it subscribed and hears the
    // next one, after early.
    EXPECT_EQ(journal, QStringList({"early:S"}));
    post("S");
    clock.advance(500);
    EXPECT_EQ(journal, QStringList({"early:S", "early:S", "late:S"}));
}

TEST_F(KIVNotificationObserver, ARaisingHandlerEndsTheTickAndEveryNotificationIsLetGoOnce)
{
    Recorder a("a", journal);
    subscribe("A", a);
    subscribe("B", a);
    const auto raiser = [this](const QString& name, ns::Notification*) {
        journal << "raiser:" + name;
        // The throw reaches the fixture's unhandled-exception handler.
        throw std::runtime_error("handler failed");
    };
    KIV::NSNotificationCenterAddObserver(center.get(), "boom", {raiser});
    // a subscribes to boom after the raiser, so a's boom handler never gets to run in this tick.
    subscribe("boom", a);

    std::vector<ns::Ref<ns::Notification>> posted;
    for (const char* name : {"A", "boom", "B"}) {
        posted.push_back(ns::make<ns::Notification>(name, nullptr));
        ns::NotificationObservers::of(center.get()).postNotification(posted.back().get());
    }
    clock.advance(500);
    // The raise stops the tick: a's boom handler is skipped and B stays queued.
    EXPECT_EQ(journal, QStringList({"a:A", "raiser:boom"}));
    EXPECT_EQ(unhandled, QStringList({"handler failed"}));
    // A and boom are each released once, while B is still held by the queue until the next tick
    // delivers it.
    EXPECT_EQ(posted[0]->retainCount(), 1);
    EXPECT_EQ(posted[1]->retainCount(), 1);
    EXPECT_EQ(posted[2]->retainCount(), 2) << "still queued";

    clock.advance(500);
    EXPECT_EQ(journal, QStringList({"a:A", "raiser:boom", "a:B"}));
    EXPECT_EQ(posted[2]->retainCount(), 1);
    EXPECT_EQ(KIV::NSNotificationCenterReceivedMessageCount(), 0);
}

TEST_F(KIVNotificationObserver, EverySubscriptionRestartsTheCycle)
{
    Recorder a("a", journal), b("b", journal);
    subscribe("A", a);
    // Subscribing B at 300 restarts the timer, so the A posted at 300 arrives at 800 rather than
    // at 500.
    clock.advance(300);
    post("A");
    subscribe("B", b);
    clock.advance(499);
    EXPECT_TRUE(journal.isEmpty());
    clock.advance(1);
    EXPECT_EQ(journal, QStringList({"a:A"}));
}

TEST_F(KIVNotificationObserver, ANotificationOfAnUnsubscribedNameIsLoggedAndLetGo)
{
    Recorder a("a", journal);
    subscribe("A", a);
    const auto stray = ns::make<ns::Notification>("Stray", nullptr);
    // Calling the receive entry directly queues a name that has no handler; the tick logs it and
    // releases it, and A is still delivered.
    KIV::NSNotificationObserverReceivedMessage(KIV::NSNotificationCenterMyObserver(), stray.get());
    post("A");
    clock.advance(500);
    EXPECT_TRUE(log.contains("KIV.NSNotificationObserverCheckMessages no handler for the notifcation \"Stray\"."))
        << log.join('\n').toStdString();
    EXPECT_EQ(journal, QStringList({"a:A"}));
    EXPECT_EQ(stray->retainCount(), 1);
}

TEST_F(KIVNotificationObserver, TheSystemCentresDeliverThroughTheTimer)
{
    struct Case {
        const char* name;
        ns::Object* center;
        std::function<void()> happen;
        const void* sender;
    };
    // Each case makes a real system event happen: a workspace notification posted through
    // platform::WorkspaceNotifications, or a Qt locale change sent to the application, which must
    // reach subscribers as the current-locale notification.
    const Case cases[] = {
        {"NSWorkspaceAccessibilityDisplayOptionsDidChangeNotification", ns::workspaceNotificationCenter(),
         [] {
             platform::WorkspaceNotifications::shared().post(
                 "NSWorkspaceAccessibilityDisplayOptionsDidChangeNotification");
         },
         ns::Workspace::shared()},
        {ns::kCFLocaleCurrentLocaleDidChangeNotification, ns::NotificationCenter::defaultCenter(),
         [] {
             QEvent change(QEvent::LocaleChange);
             QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder recorder("r", journal);
        journal.clear();
        subscribe(c.name, recorder, c.center);
        c.happen();
        // System notifications also wait for the timer.
        EXPECT_TRUE(journal.isEmpty());
        clock.advance(500);
        EXPECT_EQ(journal, QStringList({QStringLiteral("r:") + c.name}));
        // The workspace notification carries the shared workspace as its sender; the locale
        // notification has none.
        EXPECT_EQ(recorder.senders, std::vector<const void*>({c.sender}));
        // Resetting inside the loop means the second case starts with no subscriptions or queue
        // left from the first.
        KIV::resetNotificationObserverForTesting();
    }
}

}
