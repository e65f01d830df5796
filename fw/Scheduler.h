#pragma once
// The one scheduler behind every timer, deferred call and cooperative thread of the
// program, with the framework's clocks. It lives on the main thread and is driven by
// the Qt event loop; tests swap its clock for a manual one and advance it, so timed
// behaviour is tested without waiting. Only the main thread may use it.
#include <QPointer>
#include <QTimer>
#include <QtGlobal>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

class QObject;

namespace fw {

class Scheduler {
public:
    using Id = quint64;  // 0 is never a valid id

    // The process's scheduler. Created on first use and never destroyed, so fibers and
    // timers still registered at exit are simply abandoned, not unwound.
    static Scheduler& instance();

    // Microseconds on the scheduler's clock: the system's monotonic clock (time since
    // the system started, not counting suspend), or the manual clock's reading.
    qint64 nowMicroseconds() const;

    // Switch to a manual clock that starts at the current reading and moves only with
    // advance(), or back to the system clock. Pending entries keep their remaining delay.
    void useManualClock();
    void useRealClock();
    bool usesManualClock() const { return manual_; }

    // Manual clock only: moves the clock forward by `ms`, stopping at every due time on
    // the way and running what is due there in due order (equal times in the order they
    // were scheduled). Work posted for the next turn is not run; call turn() for that.
    void advance(qint64 ms);

    // One turn of the event loop as the scheduler sees it: the work posted before this
    // turn began (fibers that yielded or whose wait ended), then every entry that is due
    // on the clock. Work posted during the turn waits for the next one. Does nothing
    // inside a fiber: fibers are resumed from the main thread's own stack only.
    void turn();

    // Runs `fn` once on the main thread when `delayMs` have passed on the clock (a
    // negative delay counts as 0: the next turn). Returns the entry's id.
    Id scheduleIn(qint64 delayMs, std::function<void()> fn);
    void cancel(Id id);
    bool isScheduled(Id id) const;

    // Runs `fn` at the next turn of the event loop.
    void post(std::function<void()> fn);

    // Whether anything is posted or scheduled (for tests that drain the scheduler).
    bool hasPendingWork() const { return !posted_.empty() || !entries_.empty(); }

private:
    Scheduler() = default;
    struct Key {
        qint64 due;
        Id seq;
        bool operator<(const Key& other) const
        {
            return due != other.due ? due < other.due : seq < other.seq;
        }
    };

    qint64 realMicroseconds() const;
    void rebase(qint64 newNow);
    void runDue(qint64 now);
    void runGuarded(const std::function<void()>& fn);
    void armDriver();

    bool manual_ = false;
    qint64 manualNow_ = 0;
    Id nextSeq_ = 1;
    std::map<Key, std::function<void()>> entries_;
    std::unordered_map<Id, qint64> dueById_;
    std::vector<std::function<void()>> posted_;
    int turnDepth_ = 0;
    QPointer<QTimer> driver_;  // parented to the application, which may go first
};

// Installs the manual clock for the lifetime of the object (tests) and puts the
// system clock back afterwards.
class ManualClock {
public:
    ManualClock();
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void advance(qint64 ms) { Scheduler::instance().advance(ms); }
    void turn() { Scheduler::instance().turn(); }
};

// The framework's tick count: sixtieths of a second on the scheduler's clock.
qint64 Ticks();
// Microseconds on the scheduler's clock; only differences are meaningful.
double Microseconds();

// A one-shot call of `fn` after `ms` milliseconds on the main thread, bound to a
// receiver: when the receiver has been destroyed by then, nothing is called. A null
// QObject receiver binds the call to nothing. Returns an id for CancelCallLater.
Scheduler::Id CallLater(qint64 ms, QObject* receiver, std::function<void()> fn);
Scheduler::Id CallLater(qint64 ms, std::weak_ptr<const void> owner, std::function<void()> fn);
// Cancels a pending call; an id that already ran or was cancelled is ignored.
void CancelCallLater(Scheduler::Id id);

// The one place exceptions go that nobody caught: from a cooperative thread's body, a
// timer's Action, a deferred call or a shell event. The handler runs on the main
// thread's own stack. Without a handler the exception is logged; the process never
// ends because of it. An empty function removes the handler.
void setUnhandledExceptionHandler(std::function<void(std::exception_ptr)> handler);
void reportUnhandledException(std::exception_ptr error);

// Raises a control's event: calls the handler when one is set, and hands an exception
// that leaves it to reportUnhandledException, as the framework does for every event.
template <class Handler, class... Args>
void raiseEvent(const Handler& handler, Args&&... args)
{
    if (!handler)
        return;
    try {
        handler(std::forward<Args>(args)...);
    } catch (...) {
        reportUnhandledException(std::current_exception());
    }
}

}
