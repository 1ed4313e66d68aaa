// The file-system functions that work on path texts alone, the same on every
// host: making a text absolute, mapping it to the host, and the drives.
#include <cerrno>
#include <fstream>
#include <utility>

#include "platform/Error.h"
#include "platform/FileSearch.h"
#include "platform/FileSystem.h"
#include "platform/HostSystem.h"
#include "platform/PathComponents.h"

namespace qvn::platform {

namespace {

bool isNetworkPath(std::string_view text)
{
    return text.size() >= 2 && detail::isSeparator(text[0]) && detail::isSeparator(text[1]);
}

bool hasDriveLetter(std::string_view text)
{
    return text.size() >= 2 && text[1] == ':' && detail::isDriveLetter(text[0]);
}

// The root a root text names ("C:\", "c:", "" for the current drive's), as
// "C:\"; empty for anything that is no drive.
std::string driveRootOf(std::string_view rootText)
{
    if (rootText.empty())
        return getCurrentDir().substr(0, 2) + "\\";
    if (!hasDriveLetter(rootText))
        return {};
    return std::string{detail::upperLetter(rootText[0]), ':', '\\'};
}

// The first line of the label file in a mapped drive's folder: the label that
// a drive of the settings carries.
std::string mappedLabel(const Drive& drive)
{
    const bool atRoot = drive.hostRoot.back() == detail::hostSeparator;
    std::ifstream file(drive.hostRoot + (atRoot ? "" : std::string(1, detail::hostSeparator)) + ".windows-label",
                       std::ios::binary);
    // A label is short; its first line is all that counts.
    char buffer[512];
    file.read(buffer, sizeof buffer);
    const std::string_view content(buffer, static_cast<std::size_t>(file.gcount()));
    return std::string(content.substr(0, content.find_first_of(std::string_view("\r\n\0", 3))));
}

} // namespace

std::string expandPathText(std::string_view pathText)
{
    if (pathText.empty() || isNetworkPath(pathText))
        return std::string(pathText);
    std::string absolute;
    if (hasDriveLetter(pathText)) {
        if (pathText.size() > 2 && detail::isSeparator(pathText[2])) {
            absolute = pathText;
        } else {
            // "C:x": from the current directory when it is on C:, else from C:'s root.
            const std::string current = getCurrentDir();
            const bool sameDrive = detail::upperLetter(current[0]) == detail::upperLetter(pathText[0]);
            absolute = (sameDrive ? current : std::string(pathText.substr(0, 2))) + "\\" + std::string(pathText.substr(2));
        }
    } else if (detail::isSeparator(pathText[0])) {
        absolute = getCurrentDir().substr(0, 2) + std::string(pathText);
    } else {
        absolute = getCurrentDir() + "\\" + std::string(pathText);
    }
    std::string text{detail::upperLetter(absolute[0]), ':', '\\'};
    text += detail::joinComponents(detail::pathComponents(std::string_view(absolute).substr(2)), '\\');
    return text;
}

std::optional<std::string> hostPathOf(std::string_view pathText)
{
    if (pathText.empty())
        return std::nullopt;
    return driveMap().toHostPath(expandPathText(pathText));
}

std::string requireHostPath(std::string_view pathText, std::string_view verb)
{
    std::optional<std::string> host = hostPathOf(pathText);
    if (!host)
        throw FileError(std::string(verb) + " \"" + std::string(pathText) + "\". " + systemErrorMessage(ENOENT), ENOENT,
                        std::string(pathText));
    return std::move(*host);
}

std::string pathTextOf(std::string_view hostPath)
{
    return driveMap().toPathText(hostPath);
}

void changeDir(std::string_view pathText)
{
    if (!setCurrentDir(pathText)) {
        const int code = errno;
        throw InOutError("Cannot change directory to \"" + std::string(pathText) + "\". " + systemErrorMessage(code), code,
                         std::string(pathText));
    }
}

DriveType driveType(std::string_view rootText)
{
    const std::string root = driveRootOf(rootText);
    if (root.empty())
        return DriveType::NoRootDir;
    const Drive* drive = driveMap().find(root[0]);
    return drive != nullptr ? drive->type : detail::systemDriveType(root);
}

std::optional<std::string> volumeLabel(std::string_view rootText)
{
    const std::string root = driveRootOf(rootText);
    if (root.empty())
        return std::nullopt;
    const Drive* drive = driveMap().find(root[0]);
    if (drive == nullptr)
        return detail::systemVolumeLabel(root);
    // A drive whose folder is missing has no medium.
    const std::optional<unsigned> attributes = detail::hostAttributes(drive->hostRoot);
    if (!attributes || (*attributes & attr::Directory) == 0)
        return std::nullopt;
    return mappedLabel(*drive);
}

} // namespace qvn::platform
