/*
 * Holds a MacState in memory and installs its services for the object's life. A count shared by
 * all fakes lets only the first living fake point fw::Date at platform::clock(), and only the last
 * one to end clears it.
 */
#include "platform/FakeMac.h"

#include "fw/Date.h"

namespace platform {

namespace {
int livingFakes = 0;
}

FakeMac::FakeMac(const QDateTime& nowUtc)
    : state_(MacState::defaultProfile(nowUtc)), now_(nowUtc.toMSecsSinceEpoch())
{
    scope_ = std::make_unique<ServicesScope>(services());
    if (livingFakes++ == 0)
        fw::Date::setNowProvider([] { return platform::clock().nowUtcMilliseconds(); });
}

FakeMac::~FakeMac()
{
    scope_.reset();
    if (--livingFakes == 0)
        fw::Date::setNowProvider({});
}

bool FakeMac::changeState(const std::function<void(MacState&)>& change)
{
    change(state_);
    return true;
}

}
