#pragma once
// The framework's main-thread timer on the shared scheduler: a run mode, a period and
// an Action event, handled by a subclass (override Action) or by a handler attached
// at run time.
#include "fw/Scheduler.h"

#include <functional>

namespace fw {

class Timer {
public:
    enum class RunModes { Off = 0, Single = 1, Multiple = 2 };

    Timer();
    virtual ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Setting Single or Multiple (again) starts the countdown anew from now. A Single
    // timer turns its mode Off just before its Action runs.
    RunModes RunMode() const { return mode_; }
    void setRunMode(RunModes mode);

    // Milliseconds. Changing it restarts a running countdown. A Multiple timer fires
    // at most once per millisecond; the next countdown starts when the Action is
    // raised, so a late firing delays the later ones instead of bunching them up.
    int Period() const { return period_; }
    void setPeriod(int ms);

    // A disabled timer keeps its mode and period but does not fire; enabling it again
    // starts the countdown anew. Setting the value it already has changes nothing.
    bool Enabled() const { return enabled_; }
    void setEnabled(bool enabled);

    // Starts the countdown anew when the timer is running.
    void Reset();

    // Whether a firing is pending.
    bool isArmed() const { return id_ != 0; }

    // The handler of the Action event; an empty function detaches it. The timer may be
    // destroyed by its own Action.
    void setActionHandler(std::function<void(Timer&)> handler) { handler_ = std::move(handler); }

protected:
    // Raised on the main thread. The default calls the attached handler.
    virtual void Action();

private:
    void rearm();
    void fire();

    RunModes mode_ = RunModes::Off;
    int period_ = 1000;
    bool enabled_ = true;
    Scheduler::Id id_ = 0;
    std::function<void(Timer&)> handler_;
};

}
