#pragma once

#include <optional>
#include <string>

namespace qvn::commands {

// Runs the program's window until it is closed; the exit status. A build
// without the window says so on the terminal and fails.
int runWindow(int argc, char** argv, const std::string& title, const std::optional<std::string>& config,
              bool showTransferForm);

} // namespace qvn::commands
