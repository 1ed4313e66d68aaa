/*
 * Supplies the Linux answers behind the drive map and the folder search. Drive Z covers the whole
 * host tree, so a host path outside other mappings still has a path text, and the hooks for
 * unmapped paths, drive types and volume labels have nothing to add. Folder entries and single
 * files go through the same translation from stat results to Windows-style attributes, so both
 * report a file alike.
 */
#include "platform/HostSystem.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/Error.h"
#include "platform/FileSearch.h"
#include "platform/PathComponents.h"

namespace qvn {

std::string systemErrorMessage(int systemCode)
{
    // The returned std::string copies the text before this local buffer goes away.
    char buffer[256] = {};
    // GNU strerror_r returns the text, which may or may not live in buffer.
    return ::strerror_r(systemCode, buffer, sizeof buffer);
}

} // namespace qvn

namespace qvn::platform::detail {

namespace {

bool isDotEntry(std::string_view name)
{
    return name == "." || name == "..";
}

// The attributes the system would report for a host entry: hidden for a
// dot name, read-only without the owner's write bit, archive for a regular
// file, system for anything that is neither file nor folder.
unsigned attributesOf(std::string_view name, const struct stat& status)
{
    // A regular file ".profile" with mode 0444 gets Archive, ReadOnly and Hidden. The entries "."
    // and ".." begin with a dot too but are not hidden.
    unsigned attributes = 0;
    if (S_ISDIR(status.st_mode))
        attributes |= attr::Directory;
    else if (S_ISREG(status.st_mode))
        attributes |= attr::Archive;
    else
        attributes |= attr::SysFile;
    if ((status.st_mode & S_IWUSR) == 0)
        attributes |= attr::ReadOnly;
    if (name.starts_with('.') && !isDotEntry(name))
        attributes |= attr::Hidden;
    return attributes;
}

// Lets a unique_ptr close the folder on every way out, exceptions included.
struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// The mode a newly created file gets: read-write for all, less the umask.
mode_t newFileMode()
{
    // The umask can be read only by setting it, so it is set to 0 and put back at once. A mask of
    // 022 leaves 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

} // namespace

void addDefaultDrives(DriveMap& map)
{
    map.map('Z', "/");
}

// Works on the text alone, apart from the current directory for relative paths: links are not
// resolved. "/a/./b/../c/" becomes "/a/c", and the size test keeps "/" from becoming empty.
std::string normalHostPath(std::string_view hostPath)
{
    std::string path = std::filesystem::absolute(std::filesystem::path(hostPath)).lexically_normal().string();
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Compares text, so both paths must already be in the form normalHostPath gives. The root "/"
// needs its own case because it ends in the separator that the general test looks for after the
// root.
bool liesIn(std::string_view hostPath, std::string_view root)
{
    if (root == "/")
        return true;
    // The next character must be a slash: "/data" holds "/data" and "/data/x" but not "/database".
    return hostPath.starts_with(root) && (hostPath.size() == root.size() || hostPath[root.size()] == '/');
}

std::optional<std::string> unmappedHostPath(std::string_view)
{
    return std::nullopt;
}

std::string unmappedPathText(const std::string& hostPath)
{
    // Relies on addDefaultDrives mapping Z to "/"; the two must change together.
    return "Z:\\" + joinComponents(pathComponents(hostPath), '\\');
}

DriveType systemDriveType(std::string_view)
{
    return DriveType::NoRootDir;
}

std::optional<std::string> systemVolumeLabel(std::string_view)
{
    return std::nullopt;
}

int closeDescriptor(int fd)
{
    return ::close(fd);
}

// fchmod ignores the umask, unlike open, so newFileMode has already taken it off. This gives a
// file created with a narrower mode the one that a plainly created file would have.
void giveNewFileMode(File& file)
{
    if (::fchmod(file.descriptor(), newFileMode()) != 0) {
        const int code = errno;
        throw FileError("Cannot set the attributes of file \"" + file.pathText() + "\". " + systemErrorMessage(code),
                        code, file.pathText());
    }
}

// Keeps "." and ".." among the entries. Subfolders are not entered, and a folder that cannot be
// opened gives an empty optional.
std::optional<std::vector<HostEntry>> listHostFolder(const std::string& hostFolder)
{
    const std::unique_ptr<DIR, DirCloser> dir(::opendir(hostFolder.c_str()));
    if (!dir)
        return std::nullopt;
    std::vector<HostEntry> entries;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        // The root already ends in a slash, so none is added there: "/" and "etc" give "/etc".
        const std::string hostPath = hostFolder + (hostFolder == "/" ? "" : "/") + std::string(name);
        struct stat status {};
        // A dangling link still shows, as the link itself.
        if (::stat(hostPath.c_str(), &status) != 0 && ::lstat(hostPath.c_str(), &status) != 0)
            continue;
        // The name is copied because the next readdir may overwrite the entry it points into. Only
        // regular files report a size.
        entries.push_back(HostEntry{std::string(name), attributesOf(name, status),
                                    S_ISREG(status.st_mode) ? status.st_size : 0, status.st_mtime});
    }
    return entries;
}

// Follows a link: the name is the link's, while size, time and attributes are the target's.
// Folders and missing paths give an empty optional.
std::optional<HostEntry> hostFile(const std::string& hostPath)
{
    struct stat status {};
    if (::stat(hostPath.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    const std::string name = hostPath.substr(hostPath.rfind('/') + 1);
    return HostEntry{name, attributesOf(name, status), status.st_size, status.st_mtime};
}

// Answers for folders as well, unlike hostFile.
std::optional<unsigned> hostAttributes(const std::string& hostPath)
{
    struct stat status {};
    if (::stat(hostPath.c_str(), &status) != 0)
        return std::nullopt;
    return attributesOf(hostPath.substr(hostPath.rfind('/') + 1), status);
}

} // namespace qvn::platform::detail
