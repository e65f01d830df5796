#pragma once
// Where the framework meets the Mac: the program's "now" and the tool table.
namespace platform {

// Points fw::Date's "now" at platform::clock() and fw::Shell's command resolver at the
// tool table. Safe to call again.
void connectFramework();

// Puts the framework's own real clock and identity resolver back.
void disconnectFramework();

}
