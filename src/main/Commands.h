#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "ui/UiServices.h"

// The command-line modes of qvnlink. Each returns the process's exit status.
namespace qvn::commands {

// Reads one value from the input (never from the command line, where other
// users could see it) and prints its stored form for the settings file: hex
// of its scrambled bytes, with the file's [Scramble] constants.
int scrambleFromInput(ui::UiServices& ui, const std::optional<std::string>& config, std::istream& in,
                      std::ostream& out);

} // namespace qvn::commands
