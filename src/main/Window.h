#pragma once

#include <optional>
#include <string>

namespace qvn::commands {

// Runs the program's window until it is closed (with the transfer form too,
// for developers); the exit status. The Qt window on Linux
// (QtWindow.cpp), the system's own on Windows (Win32Window.cpp).
int runWindow(int argc, char** argv, const std::string& title, const std::optional<std::string>& config,
              bool showTransferForm);

} // namespace qvn::commands
