/*
 * Looks up files by path text and reports their names and attributes. Each lookup first turns the
 * text into a host path, and a text without one gives the same result as a missing file or folder.
 * A pattern search then lists the whole folder, filters it by name and attributes, and sorts what
 * is left.
 */
#include "platform/FileSearch.h"

#include <algorithm>

#include "platform/FileSystem.h"
#include "platform/HostSystem.h"
#include "platform/PathComponents.h"
#include "platform/Text.h"

namespace qvn::platform {

namespace {

bool isDotEntry(std::string_view name)
{
    return name == "." || name == "..";
}

bool matchesPlain(std::string_view name, std::string_view pattern)
{
    // Greedy match with backtracking to the last "*".
    std::size_t n = 0;
    // Only the latest "*" is remembered. On a mismatch it takes one more character and matching
    // resumes behind it: "aab" against "*ab" fails at the second "a", retries from there and
    // succeeds.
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

} // namespace

bool matchesWildcard(std::string_view name, std::string_view pattern)
{
    // A trailing ".*" stands for any extension, none included.
    if (pattern.ends_with(".*") && matchesPlain(name, pattern.substr(0, pattern.size() - 2)))
        return true;
    // Still needed after the shortcut: "a.txt" fails against the shortened "a" but matches the
    // full "a.*".
    return matchesPlain(name, pattern);
}

std::vector<SearchRec> findFiles(std::string_view patternText, unsigned attrMask)
{
    const auto split = patternText.find_last_of("\\/:");
    const std::string_view namePattern = split == std::string_view::npos ? patternText : patternText.substr(split + 1);
    // The separator stays on the folder part, so "C:\*.*" searches "C:\" and not "C:". A bare
    // pattern leaves it empty and searches the current directory.
    std::string folderText(patternText.substr(0, split == std::string_view::npos ? 0 : split + 1));
    if (folderText.empty())
        folderText = getCurrentDir();
    const std::optional<std::string> folder = hostPathOf(folderText);
    const std::optional<std::vector<detail::HostEntry>> entries = folder ? detail::listHostFolder(*folder) : std::nullopt;
    if (!entries)
        return {};

    // A drive's root has no "." and ".." entries on the system.
    const std::string expanded = expandPathText(folderText);
    // Only a drive root keeps its trailing "\" when expanded, so three characters with a colon
    // mean a root.
    const bool atDriveRoot = expanded.size() == 3 && expanded[1] == ':';
    // A mask of 0 excludes 0x16, and Directory alone leaves 0x06. Read-only and archive entries
    // are never excluded.
    const unsigned excluded = (attr::Hidden | attr::SysFile | attr::Directory) & ~attrMask;

    std::vector<SearchRec> found;
    for (const detail::HostEntry& entry : *entries) {
        if ((atDriveRoot && isDotEntry(entry.name)) || !matchesWildcard(entry.name, namePattern)
            || (entry.attributes & excluded) != 0)
            continue;
        found.push_back(SearchRec{entry.name, entry.attributes, entry.size, entry.modified});
    }
    // Listed in name order as the system's file systems do, "." and ".." first.
    std::sort(found.begin(), found.end(), [](const SearchRec& a, const SearchRec& b) {
        const bool aDot = isDotEntry(a.name);
        const bool bDot = isDotEntry(b.name);
        if (aDot != bDot)
            return aDot;
        // Names that differ only in case compare equal, so their relative order is not fixed.
        return upperCase(a.name) < upperCase(b.name);
    });
    return found;
}

std::optional<SearchRec> findFile(std::string_view pathText)
{
    const std::optional<std::string> host = hostPathOf(pathText);
    const std::optional<detail::HostEntry> file = host ? detail::hostFile(*host) : std::nullopt;
    if (!file)
        return std::nullopt;
    return SearchRec{extractFileName(expandPathText(pathText)), file->attributes, file->size, file->modified};
}

unsigned fileAttributes(std::string_view pathText)
{
    const std::optional<std::string> host = hostPathOf(pathText);
    const std::optional<unsigned> attributes = host ? detail::hostAttributes(*host) : std::nullopt;
    // This value has every bit set, so callers must compare against it before testing single bits
    // such as Directory.
    return attributes ? *attributes : 0xFFFFFFFF;
}

} // namespace qvn::platform
