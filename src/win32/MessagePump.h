#pragma once

#include <windows.h>

// The program's message handling: one thread, one loop, and the pumps that
// long commands run inside it (the engine callback, the FTP client's wait).
namespace qvn::win32 {

// A top-level window whose keyboard works as in a dialog: Tab and the arrow
// keys move between its controls, Enter presses the focused button.
void handleKeysAsDialog(HWND window);

// Handles one message the way the windows expect it.
void dispatch(MSG& message);

// Handles the messages waiting now, then returns. A quit message met on the
// way is posted again for the outer loop, and ends the pumping.
void pumpWaitingMessages();

// Runs until the quit message; gives its exit code.
int runMessageLoop();

} // namespace qvn::win32
