/*
 * Tests fw timers and CallLater against a fw::ManualClock held by the fixture. clock_.advance(ms)
 * runs what falls due in that span, in due order, and clock_.turn() runs a single turn of queued
 * work. elapsedMs() turns fw::Microseconds into milliseconds since the fixture was built, and
 * CountingTimer stamps its firings against a per-case origin. The last test has no fixture and
 * runs on the real clock through the Qt event loop.
 */
#include "fw/Scheduler.h"
#include "fw/Timer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QObject>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using RunModes = fw::Timer::RunModes;

class SchedulerTest : public ::testing::Test {
protected:
    // The handler installed by ExceptionsFromTimersGoToTheHandler captures that test's locals by
    // reference, so it must not outlive the test.
    ~SchedulerTest() override { fw::setUnhandledExceptionHandler({}); }

    // Milliseconds since the fixture was made, on the manual clock.
    qint64 elapsedMs() const { return qint64(fw::Microseconds() - start_) / 1000; }

    // Members initialise in declaration order, so clock_ exists before start_ samples
    // fw::Microseconds().
    fw::ManualClock clock_;
    double start_ = fw::Microseconds();
};

// A timer that counts and stamps its firings.
struct CountingTimer : fw::Timer {
    explicit CountingTimer(std::function<qint64()> now)
        : now(std::move(now))
    {
    }
    // Overrides Action directly, where the other tests attach a handler. now() is read at each
    // firing, so the stamps are milliseconds since the case's origin.
    void Action() override { firedAt.push_back(now()); }
    std::function<qint64()> now;
    std::vector<qint64> firedAt;
};

TEST_F(SchedulerTest, ModesAndPeriods)
{
    struct Case {
        const char* name;
        RunModes mode;
        int period;
        qint64 advanceMs;
        std::vector<qint64> firedAt;
        RunModes modeAfter;
    };
    // A Multiple timer of 500 ms over 1600 ms fires at 500, 1000 and 1500 and stays Multiple,
    // while Single turns itself Off after firing. A period of 0 acts as 1 ms for Multiple. For
    // Single it fires even on advance(0), which still runs one turn.
    const Case cases[] = {
        {"off never fires", RunModes::Off, 10, 100, {}, RunModes::Off},
        {"single before its period", RunModes::Single, 10, 9, {}, RunModes::Single},
        {"single fires once and turns off", RunModes::Single, 10, 100, {10}, RunModes::Off},
        {"single of 3000 ms", RunModes::Single, 3000, 3000, {3000}, RunModes::Off},
        {"multiple of 500 ms", RunModes::Multiple, 500, 1600, {500, 1000, 1500}, RunModes::Multiple},
        {"multiple of 1 ms", RunModes::Multiple, 1, 4, {1, 2, 3, 4}, RunModes::Multiple},
        {"multiple of 0 ms fires each millisecond", RunModes::Multiple, 0, 2, {1, 2}, RunModes::Multiple},
        {"single of 0 ms fires at the next turn", RunModes::Single, 0, 0, {0}, RunModes::Off},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock keeps running across cases, so each case measures from its own origin; the
        // timer dies at the end of the iteration.
        const qint64 origin = elapsedMs();
        CountingTimer timer([&] { return elapsedMs() - origin; });
        timer.setPeriod(c.period);
        timer.setRunMode(c.mode);
        clock_.advance(c.advanceMs);
        EXPECT_EQ(timer.firedAt, c.firedAt);
        EXPECT_EQ(timer.RunMode(), c.modeAfter);
    }
}

TEST_F(SchedulerTest, TimersFireInDueOrderAtTheirDueTimes)
{
    std::vector<std::string> fired;
    std::vector<std::unique_ptr<fw::Timer>> timers;
    for (int period : {10, 1, 500, 3000}) {
        auto timer = std::make_unique<fw::Timer>();
        timer->setPeriod(period);
        timer->setActionHandler([&, period](fw::Timer&) {
            fired.push_back(std::to_string(period) + "@" + std::to_string(elapsedMs()));
        });
        timer->setRunMode(RunModes::Single);
        timers.push_back(std::move(timer));
    }
    // Equal due times keep the order of scheduling.
    fw::CallLater(10, nullptr, [&] { fired.push_back("call@" + std::to_string(elapsedMs())); });

    // Stopping at 2999 ms leaves only the 3000 ms timer pending, so advance(1) must fire exactly
    // that timer.
    clock_.advance(2999);
    EXPECT_EQ(fired, (std::vector<std::string>{"1@1", "10@10", "call@10", "500@500"}));
    clock_.advance(1);
    EXPECT_EQ(fired.back(), "3000@3000");
}

TEST_F(SchedulerTest, RestartingTheCountdown)
{
    struct Case {
        const char* name;
        std::function<void(fw::Timer&)> at60;  // done 60 ms after a 100 ms single start
        qint64 firstFiring;                   // ms after the start, -1 for none within 1 s
    };
    // Against a 100 ms Single start, setting the mode again, Reset, or disabling and re-enabling
    // at 60 ms restarts the countdown, giving 160. A new period of 200 gives 260. Enabling an
    // already enabled timer changes nothing, so it still fires at 100.
    const Case cases[] = {
        {"untouched", [](fw::Timer&) {}, 100},
        {"mode single set again", [](fw::Timer& t) { t.setRunMode(RunModes::Single); }, 160},
        {"reset", [](fw::Timer& t) { t.Reset(); }, 160},
        {"new period", [](fw::Timer& t) { t.setPeriod(200); }, 260},
        {"mode off", [](fw::Timer& t) { t.setRunMode(RunModes::Off); }, -1},
        {"disabled", [](fw::Timer& t) { t.setEnabled(false); }, -1},
        {"disabled and enabled again", [](fw::Timer& t) { t.setEnabled(false); t.setEnabled(true); }, 160},
        {"enabled while enabled", [](fw::Timer& t) { t.setEnabled(true); }, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 origin = elapsedMs();
        CountingTimer timer([&] { return elapsedMs() - origin; });
        timer.setPeriod(100);
        timer.setRunMode(RunModes::Single);
        clock_.advance(60);
        c.at60(timer);
        // 60 + 940 makes the one second that firstFiring refers to.
        clock_.advance(940);
        if (c.firstFiring < 0)
            EXPECT_TRUE(timer.firedAt.empty());
        else
            EXPECT_EQ(timer.firedAt, std::vector<qint64>{c.firstFiring});
    }
}

TEST_F(SchedulerTest, ActionMayStopDetachOrDestroyItsTimer)
{
    int stops = 0;
    fw::Timer stopping;
    stopping.setPeriod(10);
    stopping.setActionHandler([&](fw::Timer& t) {
        if (++stops == 3)
            t.setRunMode(RunModes::Off);
    });
    stopping.setRunMode(RunModes::Multiple);

    int detached = 0;
    fw::Timer detaching;
    detaching.setPeriod(10);
    detaching.setActionHandler([&](fw::Timer& t) {
        ++detached;
        // Clearing its own handler mid-call leaves the timer armed in Multiple mode with nothing
        // to run, so detached stays 1.
        t.setActionHandler({});
    });
    detaching.setRunMode(RunModes::Multiple);

    int destroyedRuns = 0;
    auto owned = std::make_unique<fw::Timer>();
    owned->setPeriod(10);
    owned->setActionHandler([&](fw::Timer&) {
        ++destroyedRuns;
        // Destroys the timer from inside its own action. The test expects exactly one run and that
        // the scheduler then drops the timer.
        owned.reset();
    });
    owned->setRunMode(RunModes::Multiple);

    // Each timer has a period of 10, so 100 ms offers ten firings; stopping uses three and turns
    // itself Off at 30 ms.
    clock_.advance(100);
    EXPECT_EQ(stops, 3);
    EXPECT_EQ(stopping.RunMode(), RunModes::Off);
    EXPECT_EQ(detached, 1);
    EXPECT_TRUE(detaching.isArmed());
    EXPECT_EQ(destroyedRuns, 1);
    EXPECT_EQ(owned, nullptr);
}

TEST_F(SchedulerTest, DestroyedTimerNeverFires)
{
    int fired = 0;
    {
        // The timer leaves scope while armed, before the clock moves, so destroying it must remove
        // it from the schedule.
        fw::Timer timer;
        timer.setPeriod(10);
        timer.setActionHandler([&](fw::Timer&) { ++fired; });
        timer.setRunMode(RunModes::Multiple);
    }
    clock_.advance(100);
    EXPECT_EQ(fired, 0);
}

TEST_F(SchedulerTest, CallLaterIsBoundToItsReceiver)
{
    struct Case {
        const char* name;
        bool destroyReceiver;
        bool cancel;
        bool fires;
    };
    const Case cases[] = {
        {"live receiver", false, false, true},
        {"receiver destroyed first", true, false, false},
        {"cancelled", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int objectCalls = 0;
        int ownerCalls = 0;
        auto receiver = std::make_unique<QObject>();
        auto owner = std::make_shared<int>(0);
        // CallLater binds to either a QObject receiver or a shared_ptr owner and returns a handle
        // for CancelCallLater; both calls fall due at 1000 ms.
        const auto objectCall = fw::CallLater(1000, receiver.get(), [&] { ++objectCalls; });
        const auto ownerCall = fw::CallLater(1000, owner, [&] { ++ownerCalls; });
        clock_.advance(500);
        // At 500 ms the receiver and owner are destroyed, or the calls cancelled. Either must keep
        // the call from running at 1000 ms.
        if (c.destroyReceiver) {
            receiver.reset();
            owner.reset();
        }
        if (c.cancel) {
            fw::CancelCallLater(objectCall);
            fw::CancelCallLater(ownerCall);
        }
        clock_.advance(500);
        EXPECT_EQ(objectCalls, c.fires ? 1 : 0);
        EXPECT_EQ(ownerCalls, c.fires ? 1 : 0);
        // 5000 ms more shows that a call runs at most once.
        clock_.advance(5000);
        EXPECT_EQ(objectCalls, c.fires ? 1 : 0);
        fw::CancelCallLater(objectCall);  // already spent: ignored
    }
}

TEST_F(SchedulerTest, CallLaterWithoutDelayWaitsForTheNextTurn)
{
    std::vector<int> order;
    fw::CallLater(0, nullptr, [&] {
        order.push_back(1);
        // Scheduling itself again without delay must not loop inside one turn.
        fw::CallLater(0, nullptr, [&] { order.push_back(2); });
    });
    EXPECT_TRUE(order.empty());
    // Nothing runs before a turn. The first turn runs only the outer call, and the second runs the
    // call it queued.
    clock_.turn();
    EXPECT_EQ(order, std::vector<int>{1});
    clock_.turn();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(SchedulerTest, TicksAndMicrosecondsFollowTheClock)
{
    const qint64 ticks = fw::Ticks();
    const double micros = fw::Microseconds();
    clock_.advance(1000);
    // Ticks run at 60 per second: 1000 ms gives 60 ticks, while Microseconds moves by 1e6.
    EXPECT_EQ(fw::Ticks() - ticks, 60);
    EXPECT_DOUBLE_EQ(fw::Microseconds() - micros, 1e6);
}

TEST_F(SchedulerTest, ExceptionsFromTimersGoToTheHandler)
{
    std::vector<std::string> caught;
    fw::setUnhandledExceptionHandler([&](std::exception_ptr error) {
        try {
            // Rethrowing is how the message inside a std::exception_ptr is reached.
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            caught.emplace_back(e.what());
        }
    });
    fw::Timer timer;
    timer.setPeriod(10);
    timer.setActionHandler([](fw::Timer&) { throw std::runtime_error("timer failed"); });
    timer.setRunMode(RunModes::Multiple);
    fw::CallLater(15, nullptr, [] { throw std::runtime_error("call failed"); });
    clock_.advance(20);
    // The 10 ms timer throws at 10 and 20 ms and the call throws at 15, giving this order. A
    // throwing action leaves its timer armed.
    EXPECT_EQ(caught, (std::vector<std::string>{"timer failed", "call failed", "timer failed"}));
    EXPECT_TRUE(timer.isArmed());
}

TEST(SchedulerRealClock, EventLoopDrivesTimers)
{
    int fired = 0;
    fw::Timer timer;
    timer.setPeriod(5);
    timer.setActionHandler([&](fw::Timer& t) {
        if (++fired == 3)
            t.setRunMode(RunModes::Off);
    });
    timer.setRunMode(RunModes::Multiple);
    bool called = false;
    fw::CallLater(1, nullptr, [&] { called = true; });

    QDeadlineTimer deadline(5000);
    // No ManualClock exists here. processEvents waits up to 50 ms at a time for real events, until
    // the timer has fired three times and the call has run, or five seconds pass.
    while ((fired < 3 || !called) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(fired, 3);
    EXPECT_TRUE(called);
    EXPECT_FALSE(timer.isArmed());
}

}
