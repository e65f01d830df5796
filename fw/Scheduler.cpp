/*
 * Implements the scheduler with two queues: timed entries in a map ordered by due time and then
 * sequence number, with an index from id to due time so an entry's key can be rebuilt, and a plain
 * list of posted work. A single-shot Qt timer, the driver, calls turn(), which runs the posted
 * batch and then what is due. Every change re-arms the driver through armDriver, except while a
 * turn or advance runs; those arm it once at their end. The clock is either the monotonic system
 * clock or a reading moved only by advance(), and switching shifts due times so remaining delays
 * survive. Exceptions that escape any call go to one replaceable handler or the log.
 */
#include "fw/Scheduler.h"

#include "fw/Thread.h"

#include <QCoreApplication>
#include <QDebug>
#include <QObject>
#include <algorithm>
#include <chrono>
#include <climits>
#include <utility>

namespace fw {

namespace {

std::function<void(std::exception_ptr)>& unhandledHandler()
{
    // A function-local static, so it exists before any caller installs a handler; empty until
    // setUnhandledExceptionHandler fills it.
    static std::function<void(std::exception_ptr)> handler;
    return handler;
}

QString describe(std::exception_ptr error)
{
    try {
        // Rethrowing is the only way to reach the exception's type; a std::exception gives its
        // what() text, anything else a fixed phrase.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("an exception of unknown type");
    }
}

}

Scheduler& Scheduler::instance()
{
    // Deliberately leaked: destroying it at exit would unwind fibers after the objects
    // their bodies use are gone.
    static Scheduler* scheduler = new Scheduler;
    return *scheduler;
}

qint64 Scheduler::realMicroseconds() const
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

qint64 Scheduler::nowMicroseconds() const
{
    return manual_ ? manualNow_ : realMicroseconds();
}

void Scheduler::rebase(qint64 newNow)
{
    // Every due time moves by the same shift, so each remaining delay is kept: manual now
    // 5,000,000 and an entry due at 5,300,000, rebased to a real now of 9,000,000, gives a shift
    // of 4,000,000 and a due time of 9,300,000, still 300 ms ahead.
    const qint64 shift = newNow - nowMicroseconds();
    if (shift == 0)
        return;
    // The map is rebuilt because its keys are const; dueById_ is updated alongside so cancel still
    // finds each entry.
    std::map<Key, std::function<void()>> moved;
    for (auto& [key, fn] : entries_) {
        moved.emplace(Key{key.due + shift, key.seq}, std::move(fn));
        dueById_[key.seq] = key.due + shift;
    }
    entries_ = std::move(moved);
}

void Scheduler::useManualClock()
{
    if (manual_)
        return;
    // The manual clock starts at the real reading, so nothing pending becomes due or moves further
    // off.
    manualNow_ = realMicroseconds();
    manual_ = true;
    armDriver();
}

void Scheduler::useRealClock()
{
    if (!manual_)
        return;
    // Rebase while manual_ is still set, so nowMicroseconds() reads the manual clock that the due
    // times were measured on.
    rebase(realMicroseconds());
    manual_ = false;
    armDriver();
}

void Scheduler::advance(qint64 ms)
{
    if (!manual_) {
        qWarning("fw::Scheduler::advance needs the manual clock");
        return;
    }
    if (detail::insideFiber()) {
        qWarning("fw::Scheduler::advance called inside a cooperative thread");
        return;
    }
    // Negative ms counts as zero; 250 ms from 1,000,000 µs gives a target of 1,250,000.
    const qint64 target = manualNow_ + std::max<qint64>(ms, 0) * 1000;
    ++turnDepth_;
    // Stepping the clock to each due time before running it lets a callback see its own due time
    // as the current time. Entries it schedules that fall within the target are caught by a later
    // pass of this loop.
    while (!entries_.empty() && entries_.begin()->first.due <= target) {
        manualNow_ = std::max(manualNow_, entries_.begin()->first.due);
        runDue(manualNow_);
    }
    manualNow_ = std::max(manualNow_, target);
    --turnDepth_;
    armDriver();
}

void Scheduler::turn()
{
    if (detail::insideFiber())
        return;
    ++turnDepth_;
    std::vector<std::function<void()>> batch;
    // Swapping takes only what was posted before the turn; anything posted by these calls lands in
    // the new, empty posted_ and waits for the next turn.
    batch.swap(posted_);
    for (const auto& fn : batch)
        runGuarded(fn);
    runDue(nowMicroseconds());
    --turnDepth_;
    armDriver();
}

void Scheduler::runDue(qint64 now)
{
    // Entries scheduled while this pass runs get a sequence number at or past the
    // barrier, so a call that schedules itself again with no delay runs in the next
    // pass, not in an endless loop inside this one.
    const Id barrier = nextSeq_;
    while (!entries_.empty()) {
        auto it = entries_.begin();
        if (it->first.due > now || it->first.seq >= barrier)
            break;
        std::function<void()> fn = std::move(it->second);
        dueById_.erase(it->first.seq);
        entries_.erase(it);
        runGuarded(fn);
    }
}

void Scheduler::runGuarded(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (...) {
        reportUnhandledException(std::current_exception());
    }
}

Scheduler::Id Scheduler::scheduleIn(qint64 delayMs, std::function<void()> fn)
{
    // nextSeq_ starts at 1, so no id is 0; the id doubles as the tie-breaker that keeps equal due
    // times in scheduling order.
    const Id id = nextSeq_++;
    // For example, now 1,000,000 µs with a 250 ms delay gives a due time of 1,250,000; a negative
    // delay gives the current time.
    const qint64 due = nowMicroseconds() + std::max<qint64>(delayMs, 0) * 1000;
    entries_.emplace(Key{due, id}, std::move(fn));
    dueById_.emplace(id, due);
    armDriver();
    return id;
}

void Scheduler::cancel(Id id)
{
    const auto found = dueById_.find(id);
    if (found == dueById_.end())
        return;
    // The due time from the index rebuilds the map key; ids that already ran or were cancelled are
    // not in the index and are ignored.
    entries_.erase(Key{found->second, id});
    dueById_.erase(found);
    armDriver();
}

bool Scheduler::isScheduled(Id id) const
{
    return dueById_.count(id) != 0;
}

void Scheduler::post(std::function<void()> fn)
{
    posted_.push_back(std::move(fn));
    armDriver();
}

void Scheduler::armDriver()
{
    // A running turn arms the driver once when it ends.
    if (turnDepth_ > 0 || !QCoreApplication::instance())
        return;
    // The timer is parented to the application, so it is destroyed with it; driver_ is a QPointer
    // and becomes null then.
    if (!driver_) {
        driver_ = new QTimer(QCoreApplication::instance());
        driver_->setSingleShot(true);
        driver_->setTimerType(Qt::PreciseTimer);
        QObject::connect(driver_, &QTimer::timeout, driver_, [this] { turn(); });
    }
    qint64 delayMs = -1;
    if (!posted_.empty()) {
        delayMs = 0;
    } else if (!entries_.empty()) {
        // An overdue entry fires at once. On the manual clock a future entry leaves delayMs at -1,
        // stopping the timer, since only advance() can bring it due. On the real clock the wait is
        // rounded up: 1,500 µs gives (1500 + 999) / 1000 = 2 ms, capped to fit start(int).
        const qint64 wait = entries_.begin()->first.due - nowMicroseconds();
        if (wait <= 0)
            delayMs = 0;
        else if (!manual_)
            delayMs = std::min<qint64>((wait + 999) / 1000, INT_MAX);
    }
    if (delayMs < 0)
        driver_->stop();
    else
        driver_->start(int(delayMs));
}

ManualClock::ManualClock()
{
    Scheduler::instance().useManualClock();
}

ManualClock::~ManualClock()
{
    Scheduler::instance().useRealClock();
}

qint64 Ticks()
{
    // Multiplying before dividing keeps precision: 500,000 µs gives 30 ticks, and partial ticks
    // are dropped.
    return Scheduler::instance().nowMicroseconds() * 60 / 1000000;
}

double Microseconds()
{
    return double(Scheduler::instance().nowMicroseconds());
}

Scheduler::Id CallLater(qint64 ms, QObject* receiver, std::function<void()> fn)
{
    if (!receiver)
        return Scheduler::instance().scheduleIn(ms, std::move(fn));
    // The QPointer becomes null when the receiver is destroyed, so a call that comes due
    // afterwards does nothing.
    QPointer<QObject> guard(receiver);
    return Scheduler::instance().scheduleIn(ms, [guard, fn = std::move(fn)] {
        if (guard)
            fn();
    });
}

Scheduler::Id CallLater(qint64 ms, std::weak_ptr<const void> owner, std::function<void()> fn)
{
    return Scheduler::instance().scheduleIn(ms, [owner = std::move(owner), fn = std::move(fn)] {
        // Held for the call, so the owner cannot vanish half-way through it.
        if (const auto alive = owner.lock())
            fn();
    });
}

void CancelCallLater(Scheduler::Id id)
{
    Scheduler::instance().cancel(id);
}

void setUnhandledExceptionHandler(std::function<void(std::exception_ptr)> handler)
{
    unhandledHandler() = std::move(handler);
}

void reportUnhandledException(std::exception_ptr error)
{
    // A null exception_ptr is ignored.
    if (!error)
        return;
    // A copy, so a handler that installs another handler while it runs does not destroy the
    // function being executed.
    const auto handler = unhandledHandler();
    if (handler) {
        // If the handler itself throws, its exception is logged and then the original one is
        // logged as well.
        try {
            handler(error);
            return;
        } catch (...) {
            qCritical().noquote() << "Unhandled exception in the unhandled-exception handler:"
                                  << describe(std::current_exception());
        }
    }
    qCritical().noquote() << "Unhandled exception:" << describe(error);
}

}
