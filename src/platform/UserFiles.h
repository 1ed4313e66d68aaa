#pragma once

#include <optional>
#include <string>
#include <string_view>

// The user's own files of the program, in the host system's places and with
// its means of keeping them private. Paths here are host paths.
namespace qvn::platform {

enum class UserFolder {
    Config, // Linux: $XDG_CONFIG_HOME, else ~/.config; Windows: %APPDATA%
    State,  // Linux: $XDG_STATE_HOME, else ~/.local/state; Windows: %LOCALAPPDATA%
};

// The host path of a file in the folder of that kind, its name given with '/'
// ("qvnlink/qvnlink.ini"); nullopt when the environment names no such folder.
std::optional<std::string> userFile(UserFolder kind, std::string_view name);

// Whether nothing at all is at a host path.
bool hostPathMissing(const std::string& hostPath);

// How far a file that holds secrets lies open to other users.
enum class Exposure { Private, NotRegular, ReadableByOthers, ChangeableByOthers };

struct GuardedFile {
    Exposure exposure = Exposure::Private;
    std::string content; // empty unless the file is private
};

// Reads a file that holds secrets through one open handle, so that the check
// and the content concern the same file. Raises FileError when it cannot be
// opened or read.
GuardedFile readGuardedFile(const std::string& hostPath);

// The user's way on this host to make a file private to its owner.
std::string makePrivateAdvice(const std::string& hostPath);

// Appends one line to a log file only its owner may read, creating it and its
// folder (private too) when missing. A log that cannot be written is skipped.
void appendPrivateLine(const std::string& hostPath, std::string_view line);

} // namespace qvn::platform
