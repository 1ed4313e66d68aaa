/*
 * Answers questions about drives, folders and files with the narrow Win32 calls. Program paths and
 * host paths are the same text here, so the two mapping functions return their argument unchanged.
 * The folder listing and the single-file query fill a HostEntry through the same attribute mask
 * and time conversion, so both describe a file alike. A failed query gives nullopt, while
 * normalHostPath falls back to the text it was given.
 */
#include "platform/HostSystem.h"

#include <io.h>
#include <windows.h>

#include "platform/FileSearch.h"
#include "platform/PathComponents.h"

namespace qvn::platform::detail {

namespace {

// Applied to the raw dwFileAttributes, so the attr bits have to equal the system's; bits outside
// this set, such as compressed, are dropped.
constexpr unsigned reportedAttributes = attr::ReadOnly | attr::Hidden | attr::SysFile | attr::Directory | attr::Archive;

std::time_t timeOf(const FILETIME& time)
{
    // 100-ns ticks since 1601 to seconds since 1970.
    const ULONGLONG ticks = (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    // The subtracted constant is the start of 1970 in these ticks: 116444736100000000 leaves
    // 100000000 ticks, which is 10 seconds.
    return static_cast<std::time_t>((ticks - 116444736000000000ULL) / 10000000ULL);
}

// Whether the path already ends in its separator, as "C:\" does. The path must not be empty, since
// back() reads its last character.
bool isRoot(std::string_view path)
{
    return (path.size() == 3 && path[1] == ':') || path.back() == '\\';
}

// Search handles are closed by FindClose, not CloseHandle; build this only from a valid one.
struct FindCloser {
    HANDLE handle;
    ~FindCloser() { ::FindClose(handle); }
};

} // namespace

void addDefaultDrives(DriveMap&) {}

std::string normalHostPath(std::string_view hostPath)
{
    const std::string given(hostPath);
    std::string full(MAX_PATH, '\0');
    DWORD length = ::GetFullPathNameA(given.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    // When the buffer is too small the call returns the size it needs, terminating null included;
    // otherwise the length without the null. So a length that reaches the buffer size asks for a
    // second call.
    if (length >= full.size()) {
        full.resize(length);
        length = ::GetFullPathNameA(given.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    }
    // A failed call returns 0, and a result that outgrew even the second buffer is treated alike:
    // both end in the given text.
    full.resize(length < full.size() ? length : 0);
    if (full.empty())
        return given;
    // Only a drive root keeps its separator; "\\server\share" has none.
    while (full.size() > 3 && full.back() == '\\')
        full.pop_back();
    return full;
}

// Compares without regard to case, then wants the match to end at a separator: "C:\data" holds
// "c:\DATA\x" but not "C:\database". A root such as "C:\" brings its own separator, so nothing
// more is checked.
bool liesIn(std::string_view hostPath, std::string_view root)
{
    if (hostPath.size() < root.size())
        return false;
    for (std::size_t i = 0; i < root.size(); ++i)
        if (upperLetter(hostPath[i]) != upperLetter(root[i]))
            return false;
    return hostPath.size() == root.size() || isRoot(root) || hostPath[root.size()] == '\\';
}

std::optional<std::string> unmappedHostPath(std::string_view absolutePathText)
{
    return std::string(absolutePathText);
}

std::string unmappedPathText(const std::string& hostPath)
{
    return hostPath;
}

DriveType systemDriveType(std::string_view rootText)
{
    const unsigned type = ::GetDriveTypeA(std::string(rootText).c_str());
    // The cast relies on DriveType numbering its kinds as GetDriveTypeA does; a RAM disk, numbered
    // after CD-ROM, counts as Fixed.
    return type <= static_cast<unsigned>(DriveType::CdRom) ? static_cast<DriveType>(type) : DriveType::Fixed;
}

std::optional<std::string> systemVolumeLabel(std::string_view rootText)
{
    // A drive without a medium fails the query instead of asking the user.
    const UINT previousMode = ::SetErrorMode(SEM_FAILCRITICALERRORS);
    char label[256] = {};
    // The error mode belongs to the whole process, so it is put back before the result is looked
    // at, on success and failure alike.
    const BOOL done = ::GetVolumeInformationA(std::string(rootText).c_str(), label, sizeof label, nullptr, nullptr,
                                              nullptr, nullptr, 0);
    ::SetErrorMode(previousMode);
    if (!done)
        return std::nullopt;
    return std::string(label, ::strnlen(label, sizeof label));
}

int closeDescriptor(int fd)
{
    return ::_close(fd);
}

void giveNewFileMode(File&) {}

std::optional<std::vector<HostEntry>> listHostFolder(const std::string& hostFolder)
{
    const std::string pattern = hostFolder + (isRoot(hostFolder) ? "*" : "\\*");
    WIN32_FIND_DATAA found{};
    const HANDLE search =
        ::FindFirstFileExA(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    // No match at all means an empty folder, as in the root of an empty drive, which has no "."
    // entry. Other errors, a missing folder among them, give nullopt.
    if (search == INVALID_HANDLE_VALUE)
        return ::GetLastError() == ERROR_FILE_NOT_FOUND ? std::optional(std::vector<HostEntry>()) : std::nullopt;
    const FindCloser closer{search};
    std::vector<HostEntry> entries;
    // The opening call has already filled found with the first entry, so the body runs before the
    // next one is fetched. "." and ".." are passed on like other entries.
    do {
        const bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        const std::int64_t size =
            folder ? 0 : static_cast<std::int64_t>((static_cast<ULONGLONG>(found.nFileSizeHigh) << 32) | found.nFileSizeLow);
        entries.push_back(HostEntry{found.cFileName, found.dwFileAttributes & reportedAttributes, size,
                                    timeOf(found.ftLastWriteTime)});
    } while (::FindNextFileA(search, &found));
    return entries;
}

std::optional<HostEntry> hostFile(const std::string& hostPath)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExA(hostPath.c_str(), GetFileExInfoStandard, &data)
        || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return std::nullopt;
    const std::int64_t size =
        static_cast<std::int64_t>((static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
    // Without a separator find_last_of gives npos, and npos + 1 is 0, so the whole text is the
    // name. The name keeps the caller's spelling, not the one on disk.
    return HostEntry{hostPath.substr(hostPath.find_last_of("\\/") + 1), data.dwFileAttributes & reportedAttributes,
                     size, timeOf(data.ftLastWriteTime)};
}

// An existing file with none of the reported bits gives 0, which differs from the nullopt of a
// failed query.
std::optional<unsigned> hostAttributes(const std::string& hostPath)
{
    const DWORD attributes = ::GetFileAttributesA(hostPath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return std::nullopt;
    return attributes & reportedAttributes;
}

} // namespace qvn::platform::detail
