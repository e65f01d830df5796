#pragma once
// The hidden launch options for diagnosing difficult issues, offered when Command and
// Option are held while the application starts (before the kit's set-up has run).
namespace KIV {

// Asks whether to reset the application's preferences or to switch on detailed logging
// for this run and capture the process's log into "<name>_<yyyy-mm-dd>.log" on the
// Desktop, and does it. The capture runs for the rest of the process. Raises when a step
// fails (no Desktop folder, the capture cannot start); logging is then left off.
void debugOptionsPresent();

}
