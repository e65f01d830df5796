/*
 * Tests a cooperative thread type whose bodies run one at a time, interleaved with main-thread
 * code and driven by the scheduler. Each test gives an fw::Thread a run handler and calls Start.
 * It then moves the fixture's manual clock with turn() or advance() and checks what the body
 * logged, state() and current(). A yield parks a body until the next turn, while Sleep wakes it
 * once the clock passes the due time, in order with timers. Other tests cover Kill, destruction,
 * escaping exceptions and user-interface updates. The last test drives a thread with the real
 * event loop.
 */
#include "fw/Scheduler.h"
#include "fw/Thread.h"
#include "fw/Timer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using State = fw::Thread::State;
using Log = std::vector<std::string>;

class ThreadTest : public ::testing::Test {
protected:
    // Clears the unhandled-exception hook, because a hook set by a test captures that test's
    // locals by reference and must not outlive it.
    ~ThreadTest() override { fw::setUnhandledExceptionHandler({}); }

    std::string at(const std::string& what) const
    {
        // Divides the microseconds elapsed since start_ by 1000, so 100000 µs elapsed gives
        // "woke@100".
        return what + "@" + std::to_string(qint64(fw::Microseconds() - start_) / 1000);
    }
    // Runs turns until nothing is posted any more.
    void drainTurns()
    {
        // The cap of 100 turns stops a body that yields forever from hanging the test.
        for (int i = 0; i < 100 && fw::Scheduler::instance().hasPendingWork(); ++i)
            clock_.turn();
    }

    fw::ManualClock clock_;
    // Declared after clock_, so it is read once the manual clock exists; every "@n" label counts
    // from here.
    double start_ = fw::Microseconds();
};

// Sets a flag when the body's stack is unwound past it.
struct UnwindProbe {
    explicit UnwindProbe(bool& flag)
        : flag(flag)
    {
    }
    // Runs whenever the body's stack is unwound, whether by Kill, by destruction or by an
    // exception, so tests can compare the flag with whether the body was entered.
    ~UnwindProbe() { flag = true; }
    bool& flag;
};

TEST_F(ThreadTest, CurrentIsTheRunningThreadOrNullOnTheMainThread)
{
    fw::Thread thread;
    std::vector<fw::Thread*> seen;
    thread.setRunHandler([&](fw::Thread&) {
        seen.push_back(fw::Thread::current());
        // The yield between the two reads checks that current() still gives the same thread after
        // the body resumes.
        fw::Thread::yield();
        seen.push_back(fw::Thread::current());
    });
    EXPECT_EQ(fw::Thread::current(), nullptr);
    // Start only schedules the body, yet state() already reads Running.
    thread.Start();
    EXPECT_EQ(thread.state(), State::Running);
    EXPECT_TRUE(seen.empty()) << "the body begins at the next turn, not inside Start";
    drainTurns();
    EXPECT_EQ(seen, (std::vector<fw::Thread*>{&thread, &thread}));
    EXPECT_EQ(fw::Thread::current(), nullptr);
    EXPECT_EQ(thread.state(), State::NotRunning);
}

TEST_F(ThreadTest, BodiesNeverRunWhileMainThreadCodeRuns)
{
    int shared = 0;
    bool mainBusy = false;
    Log log;
    fw::Thread a;
    fw::Thread b;
    for (auto [thread, name] : {std::pair{&a, "A"}, std::pair{&b, "B"}}) {
        // The pair holds a const char*, so the name is copied into the lambda as a std::string
        // that lives as long as the handler.
        thread->setRunHandler([&, name = std::string(name)](fw::Thread&) {
            for (int i = 0; i < 3; ++i) {
                EXPECT_FALSE(mainBusy);
                // Incrementing and then comparing after the push proves that no other body ran
                // between two statements of this one.
                const int before = ++shared;
                log.push_back(name + std::to_string(i));
                EXPECT_EQ(shared, before) << "nobody else ran between two statements";
                fw::Thread::yield();
            }
        });
        thread->Start();
    }
    for (int turn = 0; turn < 5; ++turn) {
        mainBusy = true;
        const int before = shared;
        // Both the yield and the CallLater happen while mainBusy is set; shared staying unchanged
        // shows that neither runs a body from main-thread code.
        fw::Thread::yield();  // a yield on the main thread runs nothing
        fw::CallLater(0, nullptr, [] {});
        EXPECT_EQ(shared, before);
        mainBusy = false;
        clock_.turn();
        log.push_back("main");
    }
    // Each turn resumes A and then B once, in start order; after three turns both bodies have
    // ended, so the last two turns add only "main".
    EXPECT_EQ(log, (Log{"A0", "B0", "main", "A1", "B1", "main", "A2", "B2", "main", "main", "main"}));
    EXPECT_EQ(a.state(), State::NotRunning);
    EXPECT_EQ(b.state(), State::NotRunning);
}

TEST_F(ThreadTest, YieldAndSleepInterleaveWithTheManualClock)
{
    Log log;
    fw::Thread thread;
    thread.setRunHandler([&](fw::Thread& self) {
        log.push_back(at("start"));
        self.Sleep(100);
        log.push_back(at("woke"));
        fw::Thread::yield();
        log.push_back(at("yielded"));
        self.Sleep(50);
        log.push_back(at("end"));
    });
    fw::Timer timer;
    timer.setPeriod(120);
    timer.setActionHandler([&](fw::Timer&) { log.push_back(at("timer")); });
    timer.setRunMode(fw::Timer::RunModes::Single);
    thread.Start();

    struct Step {
        const char* name;
        std::function<void()> act;
        Log logged;
        State state;
    };
    // A sleeper resumes inside advance as soon as its time is due, with no turn needed, but a
    // yield stays parked until turn(). The timer at 120 therefore fires during advance(20) while
    // the thread still waits.
    const Step steps[] = {
        {"first turn", [&] { clock_.turn(); }, {"start@0"}, State::Sleeping},
        {"not yet", [&] { clock_.advance(99); }, {}, State::Sleeping},
        {"sleep over", [&] { clock_.advance(1); }, {"woke@100"}, State::Running},
        {"a yield waits for a turn", [&] { clock_.advance(20); }, {"timer@120"}, State::Running},
        {"the turn", [&] { clock_.turn(); }, {"yielded@120"}, State::Sleeping},
        {"second sleep over", [&] { clock_.advance(50); }, {"end@170"}, State::NotRunning},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const size_t before = log.size();
        step.act();
        // Compares only the entries that this step appended.
        EXPECT_EQ(Log(log.begin() + before, log.end()), step.logged);
        EXPECT_EQ(thread.state(), step.state);
    }
}

TEST_F(ThreadTest, ATimeSliceYieldsOnlyOnceItIsUsedUp)
{
    Log log;
    fw::Thread thread;
    thread.setRunHandler([&](fw::Thread& self) {
        // yieldWhenDue yields only once 5 ms of the slice have passed. At 0 and 3 it goes on; at 6
        // it yields and stays Running until the turn, which logs "yielded@6" and starts a new
        // slice. At 9 it goes on again, and the sleep after that ends the body at 12 without a log
        // entry.
        fw::TimeSlice slice(5);
        for (int step = 0; step < 4; ++step) {
            log.push_back(at(slice.yieldWhenDue() ? "yielded" : "went on"));
            self.Sleep(3);
        }
    });
    thread.Start();

    struct Step {
        const char* name;
        std::function<void()> act;
        Log logged;
        State state;
    };
    const Step steps[] = {
        {"first turn", [&] { clock_.turn(); }, {"went on@0"}, State::Sleeping},
        {"3 ms", [&] { clock_.advance(3); }, {"went on@3"}, State::Sleeping},
        {"6 ms: the slice is used up", [&] { clock_.advance(3); }, {}, State::Running},
        {"the turn", [&] { clock_.turn(); }, {"yielded@6"}, State::Sleeping},
        {"a new slice", [&] { clock_.advance(3); }, {"went on@9"}, State::Sleeping},
        {"end", [&] { clock_.advance(3); }, {}, State::NotRunning},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const size_t before = log.size();
        step.act();
        EXPECT_EQ(Log(log.begin() + before, log.end()), step.logged);
        EXPECT_EQ(thread.state(), step.state);
    }
    // Off any running thread it gives false, even for a zero-length slice.
    fw::TimeSlice onMainThread(0);
    EXPECT_FALSE(onMainThread.yieldWhenDue());
}

TEST_F(ThreadTest, SleepersAndTimersWakeInDueOrder)
{
    Log log;
    fw::Thread thread;
    thread.setRunHandler([&](fw::Thread& self) {
        self.Sleep(100);
        log.push_back(at("thread"));
        self.Sleep(100);
        log.push_back(at("thread"));
    });
    fw::Timer timer;
    timer.setPeriod(150);
    timer.setActionHandler([&](fw::Timer&) { log.push_back(at("timer")); });
    timer.setRunMode(fw::Timer::RunModes::Single);
    thread.Start();
    clock_.turn();
    // One advance of 300 fires sleeper and timer in due order: the thread at 100, the timer at 150
    // and the thread again at 200.
    clock_.advance(300);
    EXPECT_EQ(log, (Log{"thread@100", "timer@150", "thread@200"}));
}

TEST_F(ThreadTest, SleepOutsideTheRunningThreadDoesNothing)
{
    fw::Thread idle;
    // Sleep takes effect only when called by the running thread on itself; here it neither blocks
    // nor changes the idle thread's state.
    idle.Sleep(1000);  // main thread
    EXPECT_EQ(idle.state(), State::NotRunning);

    bool done = false;
    fw::Thread thread;
    thread.setRunHandler([&](fw::Thread&) {
        idle.Sleep(1000);  // not the running thread
        done = true;
    });
    thread.Start();
    clock_.turn();
    EXPECT_TRUE(done);
}

TEST_F(ThreadTest, ExceptionsLeavingTheBodyReachTheHook)
{
    struct Caught {
        std::string what;
        fw::Thread* currentThen;
    };
    std::vector<Caught> caught;
    // The hook rethrows the pointer to read the message; anything not derived from std::exception
    // is recorded as "unknown".
    fw::setUnhandledExceptionHandler([&](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            caught.push_back({e.what(), fw::Thread::current()});
        } catch (...) {
            caught.push_back({"unknown", fw::Thread::current()});
        }
    });
    struct Case {
        const char* name;
        std::function<void()> fail;
        std::string what;
    };
    const Case cases[] = {
        {"standard exception", [] { throw std::runtime_error("analysis failed"); }, "analysis failed"},
        {"anything else", [] { throw 42; }, "unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        caught.clear();
        bool unwound = false;
        fw::Thread thread;
        thread.setRunHandler([&](fw::Thread&) {
            UnwindProbe probe(unwound);
            // Yielding first means the exception is thrown from a body that has been resumed, not
            // on its first entry.
            fw::Thread::yield();
            c.fail();
        });
        thread.Start();
        drainTurns();
        ASSERT_EQ(caught.size(), 1u);
        EXPECT_EQ(caught[0].what, c.what);
        EXPECT_EQ(caught[0].currentThen, nullptr) << "the hook runs on the main thread";
        EXPECT_TRUE(unwound);
        EXPECT_EQ(thread.state(), State::NotRunning);

        // The thread can run again afterwards.
        bool ranAgain = false;
        // A new handler on the same object checks that a failed run leaves the thread able to
        // start again.
        thread.setRunHandler([&](fw::Thread&) { ranAgain = true; });
        thread.Start();
        drainTurns();
        EXPECT_TRUE(ranAgain);
    }
}

TEST_F(ThreadTest, KilledOrDestroyedWhileParked)
{
    // With NotEntered no turn is run, so the body never starts; Yield and Sleep park it in the two
    // different ways.
    enum class Park { NotEntered, Yield, Sleep };
    enum class End { Kill, Destroy };
    struct Case {
        const char* name;
        Park park;
        End end;
    };
    const Case cases[] = {
        {"killed before its first turn", Park::NotEntered, End::Kill},
        {"destroyed before its first turn", Park::NotEntered, End::Destroy},
        {"killed while yielding", Park::Yield, End::Kill},
        {"destroyed while yielding", Park::Yield, End::Destroy},
        {"killed while sleeping", Park::Sleep, End::Kill},
        {"destroyed while sleeping", Park::Sleep, End::Destroy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool entered = false;
        bool unwound = false;
        bool continued = false;
        auto thread = std::make_unique<fw::Thread>();
        thread->setRunHandler([&](fw::Thread& self) {
            entered = true;
            UnwindProbe probe(unwound);
            if (c.park == Park::Yield)
                fw::Thread::yield();
            else
                self.Sleep(100);
            continued = true;
        });
        thread->Start();
        if (c.park != Park::NotEntered)
            clock_.turn();
        EXPECT_EQ(entered, c.park != Park::NotEntered);

        if (c.end == End::Kill) {
            thread->Kill();
            EXPECT_EQ(thread->state(), State::NotRunning);
        } else {
            thread.reset();
        }
        // Both Kill and destruction must unwind a parked body at once; a body that never started
        // has nothing to unwind.
        EXPECT_EQ(unwound, entered) << "the body's locals are destroyed at once";
        // Moving well past the sleep and draining turns proves that nothing resumes the body
        // afterwards.
        clock_.advance(1000);
        drainTurns();
        EXPECT_FALSE(continued);
    }
}

TEST_F(ThreadTest, KilledByItsOwnBody)
{
    bool unwound = false;
    bool continued = false;
    fw::Thread thread;
    thread.setRunHandler([&](fw::Thread& self) {
        UnwindProbe probe(unwound);
        // Kill on itself does not return into the body: the probe is destroyed and the next line
        // never runs.
        self.Kill();
        continued = true;
    });
    thread.Start();
    clock_.turn();
    EXPECT_TRUE(unwound);
    EXPECT_FALSE(continued);
    EXPECT_EQ(thread.state(), State::NotRunning);
}

TEST_F(ThreadTest, KilledFromAnotherThread)
{
    bool unwound = false;
    fw::Thread victim;
    victim.setRunHandler([&](fw::Thread& self) {
        UnwindProbe probe(unwound);
        self.Sleep(1000);
    });
    fw::Thread killer;
    // The killer body kills a victim that is parked in a long sleep.
    killer.setRunHandler([&](fw::Thread&) { victim.Kill(); });
    victim.Start();
    clock_.turn();
    killer.Start();
    drainTurns();
    EXPECT_TRUE(unwound);
    EXPECT_EQ(victim.state(), State::NotRunning);
}

TEST_F(ThreadTest, DestroyedByItsOwnBodyRunsToItsEnd)
{
    Log log;
    auto holder = std::make_unique<fw::Thread>();
    holder->setRunHandler([&](fw::Thread&) {
        holder.reset();  // as a body that clears the property holding its thread
        fw::Thread::yield();
        // The body keeps running after its Thread object is destroyed, and from then on current()
        // gives null.
        log.push_back(fw::Thread::current() == nullptr ? "orphan" : "owned");
        fw::Thread::yield();
        log.push_back("end");
    });
    holder->Start();
    drainTurns();
    EXPECT_EQ(log, (Log{"orphan", "end"}));
}

TEST_F(ThreadTest, SharedThreadIsKeptAliveWhileItRuns)
{
    int steps = 0;
    auto thread = std::make_shared<fw::Thread>();
    thread->setRunHandler([&](fw::Thread&) {
        ++steps;
        fw::Thread::yield();
        ++steps;
    });
    std::weak_ptr<fw::Thread> weak = thread;
    thread->Start();
    // After the last outside shared_ptr is dropped, the weak pointer stays alive while the body
    // runs and expires once it ends.
    thread.reset();
    EXPECT_FALSE(weak.expired());
    drainTurns();
    EXPECT_EQ(steps, 2);
    EXPECT_TRUE(weak.expired());
}

TEST_F(ThreadTest, UserInterfaceUpdatesReachTheMainThreadInOrder)
{
    std::vector<QList<QVariantMap>> received;
    std::vector<bool> onMainThread;
    auto thread = std::make_unique<fw::Thread>();
    thread->setRunHandler([&](fw::Thread& self) {
        // Updates added before a yield are delivered as one batch; the two added after it arrive
        // together as a second batch, in order.
        self.AddUserInterfaceUpdate({{"n", 1}});
        fw::Thread::yield();
        self.AddUserInterfaceUpdate({{"n", 2}});
        self.AddUserInterfaceUpdate({{"completed", true}});
    });
    thread->setUserInterfaceUpdateHandler([&](fw::Thread&, const QList<QVariantMap>& data) {
        received.push_back(data);
        onMainThread.push_back(fw::Thread::current() == nullptr);
        // Resetting the owner from inside the handler, while the batch is being delivered, must
        // not disturb the delivery.
        if (data.last().value("completed").toBool())
            thread.reset();  // the handler releases the thread, as its owner may
    });
    thread->Start();
    drainTurns();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0], (QList<QVariantMap>{{{"n", 1}}}));
    EXPECT_EQ(received[1], (QList<QVariantMap>{{{"n", 2}}, {{"completed", true}}}));
    EXPECT_EQ(onMainThread, (std::vector<bool>{true, true}));
    EXPECT_EQ(thread, nullptr);
}

TEST(ThreadRealClock, EventLoopRunsThreadsToTheirEnd)
{
    Log log;
    fw::Thread thread;
    thread.setRunHandler([&](fw::Thread& self) {
        log.push_back("a");
        fw::Thread::yield();
        self.Sleep(5);
        log.push_back("b");
    });
    thread.Start();
    QDeadlineTimer deadline(5000);
    // Waits up to 5 seconds, letting the event loop block for at most 50 ms each time, until the
    // body has ended.
    while (thread.state() != State::NotRunning && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(log, (Log{"a", "b"}));
}

}
