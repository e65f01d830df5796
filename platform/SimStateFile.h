#pragma once
// Reads the simulated Mac's state for services that only look at it.
#include "platform/MacState.h"

#include <optional>

namespace platform {

// The state in simRoot()'s state.json, or nullopt when there is none or it cannot be
// read. Never creates the state.
std::optional<MacState> readSimulatedState();

}
