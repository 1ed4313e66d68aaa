#include "platform/FileSearch.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "platform/FileSystem.h"
#include "platform/PathComponents.h"
#include "platform/Text.h"

namespace qvn::platform {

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

bool matchesPlain(std::string_view name, std::string_view pattern)
{
    // Greedy match with backtracking to the last "*".
    std::size_t n = 0;
    std::size_t p = 0;
    std::size_t starPattern = std::string_view::npos;
    std::size_t starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starPattern = p++;
            starName = n;
        } else if (p < pattern.size()
                   && (pattern[p] == '?' || detail::upperLetter(pattern[p]) == detail::upperLetter(name[n]))) {
            ++p;
            ++n;
        } else if (starPattern != std::string_view::npos) {
            p = starPattern + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

} // namespace

bool matchesWildcard(std::string_view name, std::string_view pattern)
{
    // A trailing ".*" stands for any extension, none included.
    if (pattern.ends_with(".*") && matchesPlain(name, pattern.substr(0, pattern.size() - 2)))
        return true;
    return matchesPlain(name, pattern);
}

std::vector<SearchRec> findFiles(std::string_view patternText, unsigned attrMask)
{
    const auto split = patternText.find_last_of("\\/:");
    const std::string_view namePattern = split == std::string_view::npos ? patternText : patternText.substr(split + 1);
    std::string folderText(patternText.substr(0, split == std::string_view::npos ? 0 : split + 1));
    if (folderText.empty())
        folderText = getCurrentDir();
    const std::optional<std::string> folder = hostPathOf(folderText);
    if (!folder)
        return {};
    const std::unique_ptr<DIR, DirCloser> dir(::opendir(folder->c_str()));
    if (!dir)
        return {};

    // A drive's root has no "." and ".." entries on the system.
    const std::string expanded = expandPathText(folderText);
    const bool atDriveRoot = expanded.size() == 3 && expanded[1] == ':';
    const unsigned excluded = (attr::Hidden | attr::SysFile | attr::Directory) & ~attrMask;

    std::vector<SearchRec> found;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if ((atDriveRoot && isDotEntry(name)) || !matchesWildcard(name, namePattern))
            continue;
        const std::string hostPath = *folder + (*folder == "/" ? "" : "/") + std::string(name);
        struct stat status {};
        // A dangling link still shows, as the link itself.
        if (::stat(hostPath.c_str(), &status) != 0 && ::lstat(hostPath.c_str(), &status) != 0)
            continue;
        const unsigned attributes = attributesOf(name, status);
        if ((attributes & excluded) != 0)
            continue;
        found.push_back(SearchRec{std::string(name), attributes, S_ISREG(status.st_mode) ? status.st_size : 0,
                                  status.st_mtime});
    }
    // Listed in name order as the system's file systems do, "." and ".." first.
    std::sort(found.begin(), found.end(), [](const SearchRec& a, const SearchRec& b) {
        const bool aDot = isDotEntry(a.name);
        const bool bDot = isDotEntry(b.name);
        if (aDot != bDot)
            return aDot;
        return upperCase(a.name) < upperCase(b.name);
    });
    return found;
}

std::optional<SearchRec> findFile(std::string_view pathText)
{
    const std::optional<std::string> host = hostPathOf(pathText);
    struct stat status {};
    if (!host || ::stat(host->c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    const std::string name = extractFileName(expandPathText(pathText));
    return SearchRec{name, attributesOf(name, status), status.st_size, status.st_mtime};
}

unsigned fileAttributes(std::string_view pathText)
{
    const std::optional<std::string> host = hostPathOf(pathText);
    struct stat status {};
    if (!host || ::stat(host->c_str(), &status) != 0)
        return 0xFFFFFFFF;
    return attributesOf(extractFileName(expandPathText(pathText)), status);
}

} // namespace qvn::platform
