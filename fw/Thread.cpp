#include "fw/Thread.h"

#include "fw/Scheduler.h"

#include <boost/context/fiber.hpp>
#include <boost/context/protected_fixedsize_stack.hpp>
#include <unordered_set>
#include <utility>

namespace ctx = boost::context;

namespace fw {

namespace detail {

// The state of one run of a thread. It outlives the Thread object when the thread is
// destroyed by its own body, and is kept alive by the live set while the body has not
// ended, so a parked fiber is never freed by accident.
struct FiberBlock : std::enable_shared_from_this<FiberBlock> {
    Thread* owner = nullptr;
    std::shared_ptr<Thread> keepAlive;
    Thread::State state = Thread::State::Running;
    // Every park gets a new number; a wake-up for an older park is stale and ignored,
    // so a late shell notification cannot cut a later Sleep short.
    quint64 parkSeq = 0;
    bool running = false;    // its stack is the one executing
    bool unwinding = false;  // killed: destructors of the body run, nothing may park
    bool killRequested = false;
    Scheduler::Id sleepId = 0;
    std::exception_ptr error;
    ctx::fiber caller;  // the main thread while the fiber runs
    ctx::fiber fiber;   // the fiber while it is parked; empty once it has ended

    bool live() const { return running || bool(fiber); }
};

namespace {

FiberBlock* g_running = nullptr;

std::unordered_set<std::shared_ptr<FiberBlock>>& liveBlocks()
{
    static auto* blocks = new std::unordered_set<std::shared_ptr<FiberBlock>>;
    return *blocks;
}

void finish(const std::shared_ptr<FiberBlock>& block)
{
    block->state = Thread::State::NotRunning;
    Scheduler::instance().cancel(std::exchange(block->sleepId, 0));
    liveBlocks().erase(block);
    if (auto error = std::exchange(block->error, nullptr))
        reportUnhandledException(error);
    // Last, because it may destroy the Thread.
    block->keepAlive.reset();
}

// Main thread only: destroying a parked fiber throws forced_unwind at its park point.
void unwind(const std::shared_ptr<FiberBlock>& block)
{
    if (!block->fiber)
        return;
    block->unwinding = true;
    Scheduler::instance().cancel(std::exchange(block->sleepId, 0));
    FiberBlock* const previous = std::exchange(g_running, block.get());
    block->running = true;
    block->fiber = ctx::fiber{};
    block->running = false;
    g_running = previous;
    block->error = nullptr;
    finish(block);
}

// Main thread only.
void resume(const std::shared_ptr<FiberBlock>& block, quint64 seq)
{
    if (!block->fiber || block->parkSeq != seq || g_running)
        return;
    if (block->killRequested) {
        unwind(block);
        return;
    }
    block->state = Thread::State::Running;
    g_running = block.get();
    block->running = true;
    block->fiber = std::move(block->fiber).resume();
    block->running = false;
    g_running = nullptr;
    if (!block->fiber)
        finish(block);
    else if (block->killRequested)
        unwind(block);
}

// The running fiber gives control back to the main thread, which resumes it by seq.
void park(FiberBlock* block, Thread::State state)
{
    block->state = state;
    block->caller = std::move(block->caller).resume();
}

void postResume(const std::shared_ptr<FiberBlock>& block)
{
    std::weak_ptr<FiberBlock> weak = block;
    const quint64 seq = block->parkSeq;
    Scheduler::instance().post([weak, seq] {
        if (const auto alive = weak.lock())
            resume(alive, seq);
    });
}

}

bool insideFiber()
{
    return g_running != nullptr;
}

}

using detail::FiberBlock;
using detail::g_running;

Thread::Thread() = default;

Thread::~Thread()
{
    if (!block_)
        return;
    block_->owner = nullptr;
    if (!block_->live() || g_running == block_.get())
        return;
    if (!g_running) {
        detail::unwind(block_);
    } else {
        // Destroyed from another fiber: the main thread unwinds it at the next turn.
        block_->killRequested = true;
        ++block_->parkSeq;
        detail::postResume(block_);
    }
}

void Thread::Start()
{
    if (block_ && block_->live())
        return;
    auto block = std::make_shared<FiberBlock>();
    block->owner = this;
    block->keepAlive = weak_from_this().lock();
    FiberBlock* const raw = block.get();
    block->fiber = ctx::fiber(std::allocator_arg, ctx::protected_fixedsize_stack(kStackBytes),
                              [raw](ctx::fiber&& caller) {
                                  raw->caller = std::move(caller);
                                  try {
                                      // A fiber killed before its first turn is entered
                                      // only to be unwound by some context back-ends.
                                      if (raw->owner && !raw->unwinding)
                                          raw->owner->Run();
                                  } catch (const ctx::detail::forced_unwind&) {
                                      throw;
                                  } catch (...) {
                                      raw->error = std::current_exception();
                                  }
                                  return std::move(raw->caller);
                              });
    block_ = block;
    detail::liveBlocks().insert(block);
    detail::postResume(block);
}

void Thread::Kill()
{
    if (!block_ || !block_->live() || block_->unwinding)
        return;
    if (g_running == block_.get()) {
        block_->killRequested = true;
        detail::park(block_.get(), State::Running);
        return;  // not reached: the main thread unwinds the body from the park above
    }
    if (!g_running) {
        const auto keep = block_;
        detail::unwind(keep);
        return;
    }
    block_->killRequested = true;
    ++block_->parkSeq;
    detail::postResume(block_);
}

Thread::State Thread::state() const
{
    return block_ ? block_->state : State::NotRunning;
}

Thread* Thread::current()
{
    return g_running ? g_running->owner : nullptr;
}

void Thread::yield()
{
    FiberBlock* const block = g_running;
    if (!block || block->unwinding)
        return;
    ++block->parkSeq;
    detail::postResume(block->shared_from_this());
    detail::park(block, State::Running);
}

TimeSlice::TimeSlice(qint64 milliseconds)
    : lengthMicroseconds_(milliseconds * 1000), startMicroseconds_(Scheduler::instance().nowMicroseconds())
{
}

bool TimeSlice::yieldWhenDue()
{
    if (!Thread::current())
        return false;
    const qint64 now = Scheduler::instance().nowMicroseconds();
    if (now - startMicroseconds_ < lengthMicroseconds_)
        return false;
    Thread::yield();
    startMicroseconds_ = Scheduler::instance().nowMicroseconds();
    return true;
}

void Thread::Sleep(qint64 ms)
{
    FiberBlock* const block = g_running;
    if (!block || block != block_.get() || block->unwinding)
        return;
    const quint64 seq = ++block->parkSeq;
    std::weak_ptr<FiberBlock> weak = block->shared_from_this();
    block->sleepId = Scheduler::instance().scheduleIn(ms, [weak, seq] {
        if (const auto alive = weak.lock()) {
            alive->sleepId = 0;
            detail::resume(alive, seq);
        }
    });
    detail::park(block, State::Sleeping);
}

void Thread::Run()
{
    if (!runHandler_)
        return;
    // A copy: the body may detach itself or destroy the thread while it runs.
    const auto handler = runHandler_;
    handler(*this);
}

void Thread::AddUserInterfaceUpdate(const QVariantMap& data)
{
    pendingUpdates_.append(data);
    if (updatesScheduled_)
        return;
    updatesScheduled_ = true;
    std::weak_ptr<const int> token = lifeToken_;
    Scheduler::instance().post([this, token] {
        if (!token.expired())
            deliverUserInterfaceUpdates();
    });
}

void Thread::deliverUserInterfaceUpdates()
{
    updatesScheduled_ = false;
    const QList<QVariantMap> updates = std::exchange(pendingUpdates_, {});
    UserInterfaceUpdate(updates);
}

void Thread::UserInterfaceUpdate(const QList<QVariantMap>& data)
{
    if (!uiHandler_)
        return;
    const auto handler = uiHandler_;
    handler(*this, data);
}

FiberWait FiberWait::forCurrent()
{
    FiberWait wait;
    if (g_running)
        wait.block_ = g_running->shared_from_this();
    return wait;
}

bool FiberWait::canPark() const
{
    const auto block = block_.lock();
    return block && block.get() == g_running && !block->unwinding;
}

void FiberWait::park()
{
    if (!canPark())
        return;
    ++g_running->parkSeq;
    detail::park(g_running, Thread::State::Waiting);
}

void FiberWait::wake() const
{
    const auto block = block_.lock();
    if (!block || !block->fiber || block->state != Thread::State::Waiting)
        return;
    detail::postResume(block);
}

}
