/*
 * Translates between drive-letter paths and host paths through a table that gives each letter a
 * host root and a type. Letters are stored in upper case and roots in normal form, which lookups
 * and root comparisons rely on. toHostPath goes from the letter to its root, toPathText from a
 * path to the deepest root holding it, and both hand paths without a drive to a detail function.
 * One map serves the whole process.
 */
#include "platform/DriveMap.h"

#include <utility>

#include "platform/Error.h"
#include "platform/HostSystem.h"
#include "platform/PathComponents.h"
#include "platform/Text.h"

namespace qvn::platform {

namespace {

// Raises for anything but a letter, unlike find, which answers nullptr.
char driveKey(char letter)
{
    if (!detail::isDriveLetter(letter))
        throw Error("'" + std::string(1, letter) + "' is not a drive letter");
    return detail::upperLetter(letter);
}

} // namespace

std::optional<DriveType> parseDriveType(std::string_view name)
{
    const std::string upper = upperCase(name);
    if (upper == "FIXED")
        return DriveType::Fixed;
    if (upper == "REMOVABLE")
        return DriveType::Removable;
    if (upper == "NETWORK")
        return DriveType::Remote;
    if (upper == "CDROM")
        return DriveType::CdRom;
    return std::nullopt;
}

DriveMap::DriveMap()
{
    detail::addDefaultDrives(*this);
}

void DriveMap::map(char letter, std::string hostRoot, DriveType type)
{
    // A letter already mapped gets the new root and type in place of the old.
    drives_[driveKey(letter)] = Drive{detail::normalHostPath(hostRoot), type};
}

void DriveMap::setType(char letter, DriveType type)
{
    const auto drive = drives_.find(driveKey(letter));
    if (drive == drives_.end())
        throw Error("Drive " + std::string(1, driveKey(letter)) + ": is not mapped");
    drive->second.type = type;
}

void DriveMap::unmap(char letter)
{
    drives_.erase(driveKey(letter));
}

// The pointer leads into the map's own entry, so it must not be kept beyond an unmap of that
// letter.
const Drive* DriveMap::find(char letter) const
{
    if (!detail::isDriveLetter(letter))
        return nullptr;
    const auto drive = drives_.find(detail::upperLetter(letter));
    return drive == drives_.end() ? nullptr : &drive->second;
}

std::optional<std::string> DriveMap::toHostPath(std::string_view absolutePathText) const
{
    const Drive* drive = absolutePathText.size() >= 2 && absolutePathText[1] == ':' ? find(absolutePathText[0]) : nullptr;
    if (drive == nullptr)
        return detail::unmappedHostPath(absolutePathText);
    // Starts behind the colon. With "/srv/c" as root and "/" as separator, "C:\a\b" becomes
    // "/srv/c/a/b".
    const std::string below =
        detail::joinComponents(detail::pathComponents(absolutePathText.substr(2)), detail::hostSeparator);
    if (below.empty())
        return drive->hostRoot;
    // A root such as "/" already ends in the separator and must not get a second one.
    const bool atRoot = !drive->hostRoot.empty() && drive->hostRoot.back() == detail::hostSeparator;
    return drive->hostRoot + (atRoot ? "" : std::string(1, detail::hostSeparator)) + below;
}

std::string DriveMap::toPathText(std::string_view hostPath) const
{
    const std::string path = detail::normalHostPath(hostPath);
    const std::pair<const char, Drive>* best = nullptr;
    for (const auto& entry : drives_) {
        // Roots can lie in one another, and the longest wins: with C: at "/srv" and D: at
        // "/srv/data", "/srv/data/x" becomes "D:\x".
        if (detail::liesIn(path, entry.second.hostRoot)
            && (best == nullptr || entry.second.hostRoot.size() > best->second.hostRoot.size()))
            best = &entry;
    }
    if (best == nullptr)
        return detail::unmappedPathText(path);
    std::string text = std::string(1, best->first) + ":\\";
    text += detail::joinComponents(detail::pathComponents(std::string_view(path).substr(best->second.hostRoot.size())),
                                   '\\');
    return text;
}

namespace {

DriveMap& processMap()
{
    // Built with the default drives on first use.
    static DriveMap map;
    return map;
}

} // namespace

const DriveMap& driveMap()
{
    return processMap();
}

void setDriveMap(DriveMap map)
{
    // Assigns into the same object, so references from driveMap see the new drives.
    processMap() = std::move(map);
}

} // namespace qvn::platform
