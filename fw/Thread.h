#pragma once
// The framework's cooperative thread: its body runs as a fiber on the main thread and
// gives control back to the event loop only where it yields, sleeps or waits for a
// shell command. Body code and main-thread code therefore never run at the same
// moment, and data they share needs no lock.
//
// Each fiber has a 512 KiB stack with a guard page below it, so an overflow faults at
// once instead of overwriting memory. Deep recursion or large local arrays do not
// belong in a body. A body must not yield, sleep or run a shell command inside a catch
// handler: the record of caught exceptions is per OS thread and would be shared.
// Everything here is for the main thread only.
#include <QList>
#include <QVariantMap>
#include <exception>
#include <functional>
#include <memory>

namespace fw {

namespace detail {
struct FiberBlock;
// Whether the code calling it runs inside a fiber.
bool insideFiber();
}

class Thread : public std::enable_shared_from_this<Thread> {
public:
    enum class State {
        NotRunning,  // never started, ended or killed
        Running,     // running, or ready to run at the next turn
        Waiting,     // parked until a shell command ends
        Sleeping,    // parked until its Sleep is over
    };

    static constexpr std::size_t kStackBytes = 512 * 1024;

    Thread();
    // Destroying a parked thread unwinds its body at once (destructors of the body's
    // locals run). A subclass whose body's locals refer to its own members should Kill
    // in its destructor, before those members are gone. A thread destroyed by its own
    // body runs on to the body's end without it.
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Schedules the body; it begins at the next turn of the event loop. Ignored while
    // the thread runs. A thread owned by a std::shared_ptr is kept alive until its body
    // ends, as the framework keeps running threads alive.
    void Start();
    // Ends the thread: a parked body is unwound at once; a thread killing itself is
    // unwound from its Kill call and never returns from it. Ignored when not running.
    void Kill();
    State state() const;

    // The running cooperative thread, or null on the main thread.
    static Thread* current();
    // Gives control back to the event loop; the body goes on at a later turn. Does
    // nothing on the main thread, whose loops may yield too.
    static void yield();
    // Parks the body until `ms` have passed on the scheduler's clock (the manual clock
    // in tests). Only a running thread can put itself to sleep; elsewhere it does
    // nothing.
    void Sleep(qint64 ms);

    // The handler of the Run event (the body), used when Run is not overridden; an
    // empty function detaches it. A body may detach itself while it runs.
    void setRunHandler(std::function<void(Thread&)> handler) { runHandler_ = std::move(handler); }

    // Queues a dictionary for the main thread. At a later turn the queue is handed,
    // oldest first, to one UserInterfaceUpdate call there.
    void AddUserInterfaceUpdate(const QVariantMap& data);
    void setUserInterfaceUpdateHandler(std::function<void(Thread&, const QList<QVariantMap>&)> handler)
    {
        uiHandler_ = std::move(handler);
    }

protected:
    // The body, on the fiber. The default calls the Run handler. An exception leaving
    // it ends the thread and goes to reportUnhandledException on the main thread.
    virtual void Run();
    // Raised on the main thread with the queued dictionaries. The default calls the
    // attached handler. The thread may be destroyed by it.
    virtual void UserInterfaceUpdate(const QList<QVariantMap>& data);

private:
    friend struct detail::FiberBlock;
    void deliverUserInterfaceUpdates();

    std::shared_ptr<detail::FiberBlock> block_;
    std::function<void(Thread&)> runHandler_;
    std::function<void(Thread&, const QList<QVariantMap>&)> uiHandler_;
    QList<QVariantMap> pendingUpdates_;
    bool updatesScheduled_ = false;
    std::shared_ptr<const int> lifeToken_ = std::make_shared<const int>(0);
};

// Lets a long loop in a body give the event loop its turn now and then rather than at
// every step: yieldWhenDue() yields once `milliseconds` have passed on the scheduler's
// clock since the slice began or since its last yield. Where the loop calls it is where
// it may yield, so the loop chooses the points at which main-thread code may run.
class TimeSlice {
public:
    explicit TimeSlice(qint64 milliseconds);
    // Yields when the slice is used up and begins the next one; whether it yielded. Does
    // nothing on the main thread.
    bool yieldWhenDue();

private:
    qint64 lengthMicroseconds_;
    qint64 startMicroseconds_;
};

// The waiting primitive behind the framework's blocking calls (the shell's
// synchronous run). Inside a fiber, make a handle, start the work whose end calls
// wake() from the main thread, then park until the condition holds:
//     FiberWait wait = FiberWait::forCurrent();
//     while (wait.canPark() && !done) wait.park();
// canPark() is false on the main thread and while a killed body unwinds; the caller
// must then block in its own way.
class FiberWait {
public:
    static FiberWait forCurrent();
    bool canPark() const;
    void park();
    // Lets the parked body go on at the next turn. Safe to call any number of times,
    // after the thread has ended or been destroyed, and from main-thread code only.
    void wake() const;

private:
    std::weak_ptr<detail::FiberBlock> block_;
};

}
