/*
 * Tests klNotificationCenter, which queues posted notifications and hands them to registered
 * listeners later, from a timer driven by the scheduler. Each test runs against a manual clock, so
 * a post reaches listeners only when the test advances the clock, and the center is reset before
 * and after each test. Recorder listeners append listener:name to a shared journal and keep the
 * two values of their last message. An optional hook lets a test post, register, unregister or
 * throw during delivery. The tests fix the order of delivery, the life of queued values, error
 * handling and the forwarding of native notifications.
 */
#include "bridge/OSObject.h"
#include "bridge/messaging/klNotificationCenter.h"
#include "bridge/messaging/nsNotifications.h"
#include "fw/Scheduler.h"
#include "fw/Thread.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace {

// Every delivery of a test, in order, as "listener:name".
using Journal = QStringList;

class Recorder : public QObject, public klNotificationListener {
public:
    // Keeps a reference to the journal, so the journal must outlive the recorder.
    Recorder(QString id, Journal& journal) : id_(std::move(id)), journal_(journal) {}

    void notificationReceived(const QString& name, const QVariant& value1, const QVariant& value2) override
    {
        journal_ << id_ + ":" + name;
        last1 = value1;
        last2 = value2;
        // The hook runs after the message is recorded, so a listener that throws or posts still
        // shows in the journal.
        if (onMessage)
            onMessage(name);
    }

    std::function<void(const QString&)> onMessage;
    QVariant last1;
    QVariant last2;

private:
    QString id_;
    Journal& journal_;
};

class NotificationCenterTest : public ::testing::Test {
protected:
    // Resetting in both the constructor and the destructor keeps one test's registrations and
    // queued messages from reaching the next. The destructor also removes any unhandled-exception
    // handler a test set.
    NotificationCenterTest() { klNotificationCenter::resetForTesting(); }
    ~NotificationCenterTest() override
    {
        klNotificationCenter::resetForTesting();
        fw::setUnhandledExceptionHandler({});
    }

    // Advancing by one tick lets the armed timer fire and empty the queue.
    void drain() { clock.advance(1); }

    fw::ManualClock clock;
    Journal journal;
};

TEST_F(NotificationCenterTest, PostsBeforeTheFirstRegistrationAreDroppedForGood)
{
    // Posted before any listener exists, this message is dropped. It is never delivered, not even
    // after a listener for its name registers.
    klNotificationCenter::send("early");
    Recorder a("a", journal);
    klNotificationCenter::listen(&a, {"early", "late"});
    drain();
    EXPECT_TRUE(journal.isEmpty());

    // From now on every post is queued, also one that nobody listens to.
    klNotificationCenter::send("nobody");
    klNotificationCenter::send("late");
    drain();
    EXPECT_EQ(journal, QStringList({"a:late"}));
}

TEST_F(NotificationCenterTest, MessagesReachListenersInPostingThenRegistrationOrderAfterTheSenderReturns)
{
    Recorder a("a", journal), b("b", journal);
    klNotificationCenter::listen(&a, {"A", "B"});
    klNotificationCenter::listen(&b, {"B", "A"});

    klNotificationCenter::send("A");
    klNotificationCenter::send("B");
    // A turn of the clock without time passing runs no delivery.
    clock.turn();
    EXPECT_TRUE(journal.isEmpty()) << "posting must never call a listener directly";

    drain();
    // Order is by post first and then by registration, whatever order each listener gave its names
    // in.
    EXPECT_EQ(journal, QStringList({"a:A", "b:A", "a:B", "b:B"}));
    EXPECT_FALSE(fw::Scheduler::instance().hasPendingWork()) << "the drain ends with the timer disarmed";

    // A second burst is drained by its own firing, counted from its first post.
    klNotificationCenter::send("B");
    // Advancing by zero does not yet fire the timer armed by this post.
    clock.advance(0);
    EXPECT_EQ(journal.size(), 4);
    drain();
    EXPECT_EQ(journal.mid(4), QStringList({"a:B", "b:B"}));
}

TEST_F(NotificationCenterTest, ValuesArriveAsSentAndObjectsLiveUntilDelivered)
{
    Recorder a("a", journal);
    klNotificationCenter::listen(&a, {"values"});
    auto payload = std::make_shared<QString>("kept");
    const std::weak_ptr<QString> watch = payload;
    // The queue holds the variant, which keeps the shared pointer alive after the test drops its
    // own copy.
    klNotificationCenter::send("values", QVariant::fromValue(payload), true);
    payload.reset();
    EXPECT_FALSE(watch.expired()) << "the queue holds the value";

    drain();
    EXPECT_EQ(*a.last1.value<std::shared_ptr<QString>>(), "kept");
    EXPECT_EQ(a.last2, QVariant(true));
    // Clearing the recorder's copy drops the last owner, so the payload is freed.
    a.last1 = {};
    EXPECT_TRUE(watch.expired()) << "nothing holds the value after delivery";

    // Values that are not given arrive as invalid variants.
    klNotificationCenter::send("values");
    drain();
    EXPECT_FALSE(a.last1.isValid());
    EXPECT_FALSE(a.last2.isValid());
}

TEST_F(NotificationCenterTest, RegistrationIsOncePerNameAndGoneListenersAreSkippedQuietly)
{
    LogCapture log;
    Recorder a("a", journal);
    klNotificationCenter::listen(&a, {"n"});
    // Listening twice to the same name registers once, so a gets each message once.
    klNotificationCenter::listen(&a, {"n"});
    {
        // This recorder is destroyed while still registered. Delivery skips it without a log line.
        Recorder gone("gone", journal);
        klNotificationCenter::listen(&gone, {"n"});
    }
    Recorder c("c", journal);
    klNotificationCenter::listen(&c, {"n"});

    klNotificationCenter::send("n");
    drain();
    EXPECT_EQ(journal, QStringList({"a:n", "c:n"}));

    // After stopListening, only c is left for the name.
    klNotificationCenter::stopListening(&a);
    klNotificationCenter::send("n");
    drain();
    EXPECT_EQ(journal.mid(2), QStringList({"c:n"}));
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(NotificationCenterTest, AMessagePostedDuringTheDrainComesAfterThoseWaiting)
{
    Recorder a("a", journal);
    // A message posted from inside a listener joins the end of the queue and is delivered in the
    // same drain, after second.
    a.onMessage = [](const QString& name) {
        if (name == "first")
            klNotificationCenter::send("echo");
    };
    klNotificationCenter::listen(&a, {"first", "second", "echo"});
    klNotificationCenter::send("first");
    klNotificationCenter::send("second");
    drain();
    EXPECT_EQ(journal, QStringList({"a:first", "a:second", "a:echo"}));
    EXPECT_FALSE(fw::Scheduler::instance().hasPendingWork());
}

TEST_F(NotificationCenterTest, AListenerAddedDuringDeliveryHearsOnlyLaterMessages)
{
    Recorder a("a", journal), late("late", journal);
    // late misses the message being delivered when it registers, but hears the next queued one.
    // Its repeated registration adds nothing.
    a.onMessage = [&late](const QString&) { klNotificationCenter::listen(&late, {"m"}); };
    klNotificationCenter::listen(&a, {"m"});
    klNotificationCenter::send("m");
    klNotificationCenter::send("m");
    drain();
    EXPECT_EQ(journal, QStringList({"a:m", "a:m", "late:m"}));
}

TEST_F(NotificationCenterTest, AListenerLeavingDuringDeliveryShiftsTheListAndLogsThePositionsPastItsEnd)
{
    LogCapture log;
    Recorder first("first", journal), second("second", journal), third("third", journal);
    // first removes itself while its message is being delivered. The list shifts down one, so
    // second moves into the position already visited and is missed this round.
    first.onMessage = [&first](const QString&) { klNotificationCenter::stopListening(&first); };
    for (Recorder* r : {&first, &second, &third})
        klNotificationCenter::listen(r, {"m"});

    klNotificationCenter::send("m");
    drain();
    // "second" moved into the visited first position; "third" into the second.
    EXPECT_EQ(journal, QStringList({"first:m", "third:m"}));
    // Walking up to the original length of the now shorter list runs past its end, which is logged
    // as a distribution error without ending the drain.
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].startsWith("klNotificationCenter.timerFired error while distributing message: "))
        << log.lines()[0].toStdString();

    // With the list settled, the next message reaches second and third with no new log line.
    klNotificationCenter::send("m");
    drain();
    EXPECT_EQ(journal.mid(2), QStringList({"second:m", "third:m"}));
    EXPECT_EQ(log.lines().size(), 1);
}

TEST_F(NotificationCenterTest, ListenerErrors)
{
    std::vector<std::exception_ptr> unhandled;
    // Errors other than out-of-range ones go to this handler instead of the log.
    fw::setUnhandledExceptionHandler([&unhandled](std::exception_ptr error) { unhandled.push_back(error); });
    LogCapture log;
    Recorder a("a", journal), b("b", journal);
    a.onMessage = [](const QString& name) {
        if (name == "range")
            throw std::out_of_range("index 9");
        if (name == "fail")
            throw std::runtime_error("listener failed");
    };
    klNotificationCenter::listen(&a, {"range", "fail", "after"});
    klNotificationCenter::listen(&b, {"range", "fail", "after"});

    // An out-of-bounds error is logged and delivery goes on.
    klNotificationCenter::send("range");
    drain();
    EXPECT_EQ(journal, QStringList({"a:range", "b:range"}));
    EXPECT_EQ(log.lines(), QStringList({"klNotificationCenter.timerFired error while distributing message: index 9"}));

    // Any other error ends the drain; what is still queued waits for the next post.
    klNotificationCenter::send("fail");
    klNotificationCenter::send("after");
    drain();
    // The failing listener ends the drain before b gets fail, and the after message stays queued.
    EXPECT_EQ(journal.mid(2), QStringList({"a:fail"}));
    EXPECT_EQ(unhandled.size(), 1u);
    // Time alone does not restart delivery; the queue waits for a new post.
    clock.advance(10);
    EXPECT_EQ(journal.size(), 3);

    a.onMessage = nullptr;
    klNotificationCenter::send("after");
    drain();
    // The new post re-arms the timer, so the old after is delivered first and then the new one,
    // each to both listeners.
    EXPECT_EQ(journal.mid(3), QStringList({"a:after", "b:after", "a:after", "b:after"}));
}

TEST_F(NotificationCenterTest, PostsFromACooperativeThreadAreDeliveredFromTheTimer)
{
    Recorder a("a", journal);
    klNotificationCenter::listen(&a, {"asyncProgressView.hide", "nocturo.sessionTracker.addedReocrds"});
    auto thread = std::make_shared<fw::Thread>();
    bool listenerRanInsideThread = false;
    // Records whether any delivery ran while a cooperative thread was current.
    a.onMessage = [&listenerRanInsideThread](const QString&) { listenerRanInsideThread |= fw::Thread::current() != nullptr; };
    thread->setRunHandler([](fw::Thread&) {
        klNotificationCenter::send("asyncProgressView.hide");
        fw::Thread::yield();
        klNotificationCenter::send("nocturo.sessionTracker.addedReocrds");
    });
    thread->Start();
    // Turns without time passing deliver nothing, whatever the thread has posted.
    for (int turn = 0; turn < 5; ++turn)
        clock.turn();
    EXPECT_TRUE(journal.isEmpty());
    drain();
    EXPECT_EQ(journal, QStringList({"a:asyncProgressView.hide", "a:nocturo.sessionTracker.addedReocrds"}));
    // Delivery comes from the timer, outside the thread, so no listener saw a current thread.
    EXPECT_FALSE(listenerRanInsideThread);
}

class TestCenter : public ns::Object {
public:
    // A bare object of the native notification center class, used as the source of posted
    // notifications.
    TestCenter() : Object(ns::requireClass(u"NSNotificationCenter")) {}
};

TEST_F(NotificationCenterTest, ForwardedNativeNotificationsArriveWrappedUnderTheirOwnName)
{
    const auto center = ns::make<TestCenter>();
    Recorder a("a", journal);
    klNotificationCenter::listen(&a, {"kCFLocaleCurrentLocaleDidChangeNotification"});
    // The center forwards this native notification to klNotificationCenter listeners under the
    // same name.
    EXPECT_TRUE(klNotificationCenter::registerForOSNotifications("kCFLocaleCurrentLocaleDidChangeNotification", center.get()));

    auto notification = ns::make<ns::Notification>("kCFLocaleCurrentLocaleDidChangeNotification", nullptr);
    ns::Notification* const sent = notification.get();
    ns::NotificationObservers::of(center.get()).postNotification(sent);
    // A retain count of 2 means the queue holds its own reference, so the notification outlives
    // the test's release on the next line.
    EXPECT_EQ(sent->retainCount(), 2) << "the queued wrapper keeps the notification";
    notification = nullptr;
    EXPECT_TRUE(journal.isEmpty());

    drain();
    EXPECT_EQ(journal, QStringList({"a:kCFLocaleCurrentLocaleDidChangeNotification"}));
    // The first value is an OSObject wrapper whose handle is the very notification posted; the
    // second value is left empty.
    const auto wrapper = a.last1.value<std::shared_ptr<OSObject>>();
    ASSERT_TRUE(wrapper);
    EXPECT_EQ(wrapper->Handle(), sent);
    EXPECT_EQ(ns::cast<ns::Notification>(wrapper->Handle())->name(), "kCFLocaleCurrentLocaleDidChangeNotification");
    EXPECT_FALSE(a.last2.isValid());
}

}
