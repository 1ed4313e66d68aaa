#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "settings/Settings.h"
#include "ui/UiServices.h"

// The command-line modes of qvnlink. Each returns the process's exit status.
namespace qvn::commands {

// Reads one value from the input (never from the command line, where other
// users could see it) and prints its stored form for the settings file: hex
// of its scrambled bytes, with the file's [Scramble] constants.
int scrambleFromInput(ui::UiServices& ui, const std::optional<std::string>& config, std::istream& in,
                      std::ostream& out);

// The settings of the file that --config, the environment or the default
// names, with their drive map installed for the whole process.
settings::Settings loadSettings(const std::optional<std::string>& config);

// A path from the command line as a path text: a Windows path text ("D:\x",
// "c:/x") stays, its "/" read as "\"; a host path is turned through the
// drive map.
std::string pathTextArgument(const std::string& argument);

// The exit status of a send or fetch that Ctrl-C cancelled.
inline constexpr int InterruptedStatus = 130;
// The exit status of a send that stored the file where the server told
// nothing to check it by (no size, no hash).
inline constexpr int UnverifiedStatus = 2;

// "send FILE": the send command with the terminal's answers; the UI
// services give FILE in place of the open-file dialog. 0 when it was sent
// and checked, 2 when sent but not verified, 130 when cancelled, else 1; the
// reason goes to standard error.
int sendFile(ui::UiServices& ui, const settings::Settings& settings, const std::string& clientName);

// "fetch": the fetch command with the terminal's answers. 0 only when every
// listed file was fetched, checked and deleted on the server; 130 when
// cancelled, else 1. The summary goes to standard error.
int fetchFiles(ui::UiServices& ui, const settings::Settings& settings);

// "backup [FOLDER ...]": the developer panel's backup loop over the folders
// given (path texts; default: the built-in list), every one ticked, each log
// line printed. 0 when every folder was archived.
int backupFolders(ui::UiServices& ui, const std::vector<std::string>& folders, std::ostream& out);

} // namespace qvn::commands
