#pragma once
// The start-up probe's access warning is the tracking's window on the denied power
// daemon messages.

namespace probeAccessWarning {

// Makes the probe show that window, modally, when its test of the log failed.
void install();

}
