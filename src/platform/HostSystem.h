#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DriveMap.h"
#include "platform/File.h"

// Internal to the platform layer: the few things that differ between the
// host systems, each implemented once per system (HostSystem.cpp for Linux,
// windows/HostSystem.cpp for Windows). Everything above them is shared.
namespace qvn::platform::detail {

#ifdef _WIN32
inline constexpr char hostSeparator = '\\';
#else
inline constexpr char hostSeparator = '/';
#endif

// The drives a new drive map holds: Z: = "/" on Linux (as in Wine), none on
// Windows, where every letter that is not mapped is the system's own.
void addDefaultDrives(DriveMap& map);

// An absolute host path with "." and ".." resolved and no trailing separator
// (except for a root).
std::string normalHostPath(std::string_view hostPath);

// Whether a normal host path lies in (or is) a root.
bool liesIn(std::string_view hostPath, std::string_view root);

// The host path of an absolute path text ("C:\a\b", "\\server\share\a") on no
// mapped drive: nullopt on Linux, where such a drive is not there; the text
// itself on Windows, where it goes straight to the system.
std::optional<std::string> unmappedHostPath(std::string_view absolutePathText);

// The path text of a normal host path that lies on no mapped drive: Z:\...
// on Linux, the host path itself on Windows.
std::string unmappedPathText(const std::string& hostPath);

// The drive type and volume label of a root on no mapped drive, as the system
// reports them; nullopt when the label query fails.
DriveType systemDriveType(std::string_view rootText);
std::optional<std::string> systemVolumeLabel(std::string_view rootText);

// Raises the FileError of a failed open: "<verb> "<text>". <reason>", the
// reason of a share conflict (EBUSY) being the system's sharing violation.
[[noreturn]] void openFailed(std::string_view verb, std::string_view pathText, int code);

// Closes a descriptor of the C run-time; 0, or -1 with errno set.
int closeDescriptor(int fd);

// Gives a file written whole the mode a newly created file gets (Linux
// creates temporary files private to their owner; Windows has no modes).
void giveNewFileMode(File& file);

// One entry of a host folder, with the attributes the system reports.
struct HostEntry {
    std::string name;
    unsigned attributes = 0;
    std::int64_t size = 0; // 0 for anything but a file
    std::time_t modified = 0;
};

// Every entry of a host folder, "." and ".." included; nullopt when the
// folder cannot be listed.
std::optional<std::vector<HostEntry>> listHostFolder(const std::string& hostFolder);

// One host file (not a folder, nor anything else) as listHostFolder would
// show it; nullopt when there is no such file.
std::optional<HostEntry> hostFile(const std::string& hostPath);

// The attributes of one host file or folder; nullopt when it does not exist.
std::optional<unsigned> hostAttributes(const std::string& hostPath);

} // namespace qvn::platform::detail
