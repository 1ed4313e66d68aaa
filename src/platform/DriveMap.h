#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace qvn::platform {

// The system's drive-type codes.
enum class DriveType : unsigned {
    Unknown = 0,
    NoRootDir = 1,
    Removable = 2,
    Fixed = 3,
    Remote = 4,
    CdRom = 5,
};

// "fixed", "removable", "network", "cdrom" (any case); nullopt for anything else.
std::optional<DriveType> parseDriveType(std::string_view name);

struct Drive {
    std::string hostRoot; // absolute host folder, no trailing "/" (except "/")
    DriveType type = DriveType::Fixed;
};

// Turns Windows path texts into host paths and back. A drive letter names a
// host folder; letters are case-insensitive; a letter that is not mapped is an
// inaccessible drive. A new map holds Z: = "/" only, so any host path can be
// written as Z:\...
class DriveMap {
public:
    DriveMap();

    void map(char letter, std::string hostRoot, DriveType type = DriveType::Fixed);
    void setType(char letter, DriveType type);
    void unmap(char letter);
    const Drive* find(char letter) const;

    // An absolute path text ("C:\a\b", "c:/a//b") to its host path: separators
    // "\" or "/", doubled ones and "." collapse, ".." climbs but never above
    // the drive's root. nullopt when the text names no mapped drive (a drive
    // not mapped, a network path, or a path without a drive letter).
    std::optional<std::string> toHostPath(std::string_view absolutePathText) const;

    // A host path to a path text, through the drive with the longest matching
    // root, else through Z:. A relative host path is taken from the process's
    // working folder first.
    std::string toPathText(std::string_view hostPath) const;

private:
    std::map<char, Drive> drives_; // keyed by upper-case letter
};

// The process-wide map used by every file operation of the platform layer. The
// engine libraries use it too, which is why this layer is a shared library.
const DriveMap& driveMap();
void setDriveMap(DriveMap map);

} // namespace qvn::platform
