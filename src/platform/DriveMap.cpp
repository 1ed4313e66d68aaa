#include "platform/DriveMap.h"

#include <filesystem>
#include <utility>

#include "platform/Error.h"
#include "platform/PathComponents.h"
#include "platform/Text.h"

namespace qvn::platform {

namespace {

char driveKey(char letter)
{
    if (!detail::isDriveLetter(letter))
        throw Error("'" + std::string(1, letter) + "' is not a drive letter");
    return detail::upperLetter(letter);
}

// An absolute host path with "." and ".." resolved and no trailing "/"
// (except for "/" itself).
std::string normalHostPath(std::string_view hostPath)
{
    std::string path = std::filesystem::absolute(std::filesystem::path(hostPath)).lexically_normal().string();
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Whether hostPath lies in (or is) root.
bool liesIn(std::string_view hostPath, std::string_view root)
{
    if (root == "/")
        return true;
    return hostPath.starts_with(root) && (hostPath.size() == root.size() || hostPath[root.size()] == '/');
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
    drives_['Z'] = Drive{"/", DriveType::Fixed};
}

void DriveMap::map(char letter, std::string hostRoot, DriveType type)
{
    drives_[driveKey(letter)] = Drive{normalHostPath(hostRoot), type};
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

const Drive* DriveMap::find(char letter) const
{
    if (!detail::isDriveLetter(letter))
        return nullptr;
    const auto drive = drives_.find(detail::upperLetter(letter));
    return drive == drives_.end() ? nullptr : &drive->second;
}

std::optional<std::string> DriveMap::toHostPath(std::string_view absolutePathText) const
{
    if (absolutePathText.size() < 2 || absolutePathText[1] != ':')
        return std::nullopt;
    const Drive* drive = find(absolutePathText[0]);
    if (drive == nullptr)
        return std::nullopt;
    const std::string below = detail::joinComponents(detail::pathComponents(absolutePathText.substr(2)), '/');
    if (below.empty())
        return drive->hostRoot;
    return drive->hostRoot == "/" ? "/" + below : drive->hostRoot + "/" + below;
}

std::string DriveMap::toPathText(std::string_view hostPath) const
{
    const std::string path = normalHostPath(hostPath);
    char bestLetter = 'Z';
    std::size_t bestLength = 0;
    bool found = false;
    for (const auto& [letter, drive] : drives_) {
        if (liesIn(path, drive.hostRoot) && (!found || drive.hostRoot.size() > bestLength)) {
            bestLetter = letter;
            bestLength = drive.hostRoot.size();
            found = true;
        }
    }
    // Without a drive that holds the path, Z: stands for "/" as it does by default.
    const std::string_view below = found ? std::string_view(path).substr(bestLength == 1 ? 0 : bestLength) : path;
    std::string text = std::string(1, bestLetter) + ":\\";
    text += detail::joinComponents(detail::pathComponents(below), '\\');
    return text;
}

namespace {

DriveMap& processMap()
{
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
    processMap() = std::move(map);
}

} // namespace qvn::platform
