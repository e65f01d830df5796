#include "platform/FakeMac.h"

namespace platform {

FakeMac::FakeMac(const QDateTime& nowUtc)
    : state_(MacState::defaultProfile(nowUtc)), now_(nowUtc.toMSecsSinceEpoch())
{
    scope_ = std::make_unique<ServicesScope>(services());
}

FakeMac::~FakeMac() = default;

bool FakeMac::changeState(const std::function<void(MacState&)>& change)
{
    change(state_);
    return true;
}

}
