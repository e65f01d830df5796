#include "fw/Timer.h"

#include <algorithm>

namespace fw {

Timer::Timer() = default;

Timer::~Timer()
{
    Scheduler::instance().cancel(id_);
}

void Timer::setRunMode(RunModes mode)
{
    mode_ = mode;
    rearm();
}

void Timer::setPeriod(int ms)
{
    period_ = std::max(ms, 0);
    if (isArmed())
        rearm();
}

void Timer::setEnabled(bool enabled)
{
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    rearm();
}

void Timer::Reset()
{
    rearm();
}

void Timer::rearm()
{
    Scheduler& scheduler = Scheduler::instance();
    scheduler.cancel(id_);
    id_ = 0;
    if (!enabled_ || mode_ == RunModes::Off)
        return;
    const int period = mode_ == RunModes::Multiple ? std::max(period_, 1) : period_;
    id_ = scheduler.scheduleIn(period, [this] { fire(); });
}

void Timer::fire()
{
    // The scheduler has dropped the entry before calling; the next one is set up
    // before the Action runs, so the Action may stop, reset or destroy the timer.
    id_ = 0;
    if (mode_ == RunModes::Single)
        mode_ = RunModes::Off;
    else
        rearm();
    Action();
}

void Timer::Action()
{
    if (!handler_)
        return;
    // A copy, because the handler may detach itself or destroy the timer.
    const auto handler = handler_;
    handler(*this);
}

}
