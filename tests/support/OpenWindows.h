#pragma once
// Ends every window a test left open, sheets included.

namespace testsupport {

// Deletes the open windows. Sheets are children of their window, so deleting one window
// may delete another: each is held weakly until its turn.
void deleteOpenWindows();

}
