/*
 * Finds the user's own files, reads those that must be private and appends lines to a log.
 * readGuardedFile opens the file once and checks its kind and access list on that same handle
 * before it reads, so the content comes from the very file that was checked. Anything but a
 * private regular file comes back as an exposure with empty content, while failing system calls
 * raise FileError. Appending, in contrast, drops the line silently when the file cannot be opened.
 */
#include "platform/UserFiles.h"

#include <windows.h>
#include <aclapi.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/Error.h"
#include "platform/windows/Win32Error.h"

namespace qvn::platform {

namespace {

// Call this directly after the failing call: another system call in between could replace the last
// error. A Handle in the caller closes only during unwinding, after the code has been read here.
[[noreturn]] void cannotRead(const std::string& hostPath)
{
    const DWORD error = ::GetLastError();
    throw FileError(detail::win32Message(error), detail::errnoOfWin32(error), hostPath);
}

// Closes a handle on every path.
struct Handle {
    HANDLE value;
    ~Handle()
    {
        if (value != INVALID_HANDLE_VALUE)
            ::CloseHandle(value);
    }
};

// Whether an account stands for users other than the owner: everyone, the
// users of the machine, the signed-in ones, guests, anonymous callers.
bool isBroadAccount(PSID sid)
{
    static constexpr WELL_KNOWN_SID_TYPE broad[] = {WinWorldSid, WinAuthenticatedUserSid, WinBuiltinUsersSid,
                                                    WinBuiltinGuestsSid, WinAnonymousSid};
    for (const WELL_KNOWN_SID_TYPE type : broad)
        if (::IsWellKnownSid(sid, type))
            return true;
    return false;
}

// How far the access list of an open file lets broad accounts in.
Exposure exposureOf(HANDLE file)
{
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetSecurityInfo(file, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                          &descriptor) != ERROR_SUCCESS)
        return Exposure::ReadableByOthers; // what cannot be checked is not trusted
    Exposure exposure = dacl == nullptr ? Exposure::ReadableByOthers : Exposure::Private; // no list: open to all
    // The generic rights are tested besides the specific ones, as an entry may carry them
    // unmapped. GENERIC_ALL is in both masks, but the read test comes first.
    static constexpr DWORD readRights = FILE_READ_DATA | GENERIC_READ | GENERIC_ALL;
    static constexpr DWORD changeRights =
        FILE_WRITE_DATA | FILE_APPEND_DATA | GENERIC_WRITE | GENERIC_ALL | WRITE_DAC | WRITE_OWNER | DELETE;
    // dacl points into descriptor, so the descriptor is freed only after the loop. The loop ends
    // early at ReadableByOthers, the strongest finding; after ChangeableByOthers it goes on, since
    // a later entry may still grant reading.
    for (DWORD index = 0; dacl != nullptr && index < dacl->AceCount && exposure != Exposure::ReadableByOthers;
         ++index) {
        void* entry = nullptr;
        if (!::GetAce(dacl, index, &entry))
            continue;
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        // Inherit-only entries govern children, not this file. Deny entries are passed over, so a
        // right that one of them takes back still counts as granted.
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE) != 0)
            continue;
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
        // The SID is stored inside the entry and begins at SidStart, so the address of that field
        // serves as the PSID.
        if (!isBroadAccount(&allowed->SidStart))
            continue;
        if ((allowed->Mask & readRights) != 0)
            exposure = Exposure::ReadableByOthers;
        else if ((allowed->Mask & changeRights) != 0)
            exposure = Exposure::ChangeableByOthers;
    }
    ::LocalFree(descriptor);
    return exposure;
}

} // namespace

// Joins folder and name and turns each '/' into '\': "qvnlink/qvnlink.ini" ends as
// "\qvnlink\qvnlink.ini" below the folder. An unset or empty variable gives nullopt. The file need
// not exist.
std::optional<std::string> userFile(UserFolder kind, std::string_view name)
{
    const char* folder = std::getenv(kind == UserFolder::Config ? "APPDATA" : "LOCALAPPDATA");
    if (folder == nullptr || *folder == '\0')
        return std::nullopt;
    std::string path = std::string(folder) + "\\" + std::string(name);
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

bool hostPathMissing(const std::string& hostPath)
{
    if (::GetFileAttributesA(hostPath.c_str()) != INVALID_FILE_ATTRIBUTES)
        return false;
    const DWORD error = ::GetLastError();
    // Only these two errors mean missing. With others, such as denied access, the answer is false,
    // so a caller that goes on to read gets the real error.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

GuardedFile readGuardedFile(const std::string& hostPath)
{
    const DWORD attributes = ::GetFileAttributesA(hostPath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        cannotRead(hostPath);
    // Sorted out before opening, because CreateFileA without backup semantics fails on a folder
    // and would report an access error instead of NotRegular.
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0)
        return {Exposure::NotRegular, {}};
    // READ_CONTROL is what lets GetSecurityInfo read the access list. Sharing for reading only
    // keeps others from opening the file for writing until the handle closes.
    const Handle file{::CreateFileA(hostPath.c_str(), GENERIC_READ | READ_CONTROL, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.value == INVALID_HANDLE_VALUE)
        cannotRead(hostPath);
    if (::GetFileType(file.value) != FILE_TYPE_DISK)
        return {Exposure::NotRegular, {}};
    if (const Exposure exposure = exposureOf(file.value); exposure != Exposure::Private)
        return {exposure, {}};
    GuardedFile guarded;
    char buffer[4096];
    DWORD got = 0;
    // A successful read of 0 bytes marks the end: a file of 5000 bytes arrives as 4096, 904 and 0.
    do {
        if (!::ReadFile(file.value, buffer, sizeof buffer, &got, nullptr))
            cannotRead(hostPath);
        guarded.content.append(buffer, got);
    } while (got > 0);
    return guarded;
}

// The command drops inherited entries and replaces the user's explicit grants with full access;
// the command prompt fills in %USERNAME%.
std::string makePrivateAdvice(const std::string& hostPath)
{
    return "icacls \"" + hostPath + "\" /inheritance:r /grant:r \"%USERNAME%\":F";
}

// The log lies in the user's profile (%LOCALAPPDATA%), whose access list,
// inherited by what is created there, already keeps other users out.
void appendPrivateLine(const std::string& hostPath, std::string_view line)
{
    const std::filesystem::path folder = std::filesystem::path(hostPath).parent_path();
    // A failure to create the folder shows up as a failed open below, which drops the line.
    std::error_code ignored;
    if (!folder.empty())
        std::filesystem::create_directories(folder, ignored);
    // With FILE_APPEND_DATA and no FILE_WRITE_DATA, each write lands at the current end of the
    // file, even when another run has just added to it.
    const Handle file{::CreateFileA(hostPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.value == INVALID_HANDLE_VALUE)
        return;
    // One write per line, so that lines of two runs never interleave.
    DWORD written = 0;
    ::WriteFile(file.value, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

} // namespace qvn::platform
