/*
 * Works on files and folders by name: path texts are turned into host paths and passed to the ANSI
 * Win32 calls. Operations that change something return false with errno set through succeeded or
 * refuseWith, while the functions that must deliver a name or a current directory throw. The
 * temporary-name functions draw random names and retry on a clash, relying on the system to refuse
 * an existing name in the same step that creates the new one. The current directory belongs to the
 * whole process; CurrentDirGuard saves it and puts it back.
 */
#include "platform/FileSystem.h"

#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/Error.h"
#include "platform/File.h"
#include "platform/FileSearch.h"
#include "platform/HostFiles.h"
#include "platform/HostSystem.h"
#include "platform/windows/Win32Error.h"

namespace qvn::platform {

namespace {

// Returns false so that a caller can set errno and leave in one statement.
bool refuseWith(int code)
{
    errno = code;
    return false;
}

// The outcome of a system call that sets the last error: errno tells why it
// was refused.
bool succeeded(BOOL done)
{
    // Pass the result of the system call directly: another call in between could replace the last
    // error. On success errno keeps its old value.
    if (!done)
        errno = detail::lastErrno();
    return done != FALSE;
}

bool hasAttribute(std::string_view pathText, unsigned attribute, bool wanted)
{
    const std::optional<std::string> host = hostPathOf(pathText);
    const std::optional<unsigned> attributes = host ? detail::hostAttributes(*host) : std::nullopt;
    // A path with no host form or no readable attributes gives false whatever is wanted, so
    // fileExists and directoryExists are both false for a missing name.
    return attributes && ((*attributes & attribute) != 0) == wanted;
}

// Six characters no other creator can predict, for temporary names.
std::string randomNameCharacters()
{
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[6] = {};
    // randomBytes sets errno before it returns false, so the exception carries a valid code.
    if (!host::randomBytes(bytes, sizeof bytes))
        throw FileError("No random data for a temporary file name", errno);
    std::string text;
    // The array size includes the closing zero, hence the minus one: 36 characters remain. Byte 75
    // gives 75 % 36 = 3, the letter d. Six characters allow about 2.2 billion names.
    for (const unsigned char byte : bytes)
        text += alphabet[byte % (sizeof alphabet - 1)];
    return text;
}

} // namespace

// True for anything that exists and is not a folder.
bool fileExists(std::string_view pathText)
{
    return hasAttribute(pathText, attr::Directory, false);
}

bool directoryExists(std::string_view pathText)
{
    return hasAttribute(pathText, attr::Directory, true);
}

bool deleteFile(std::string_view pathText)
{
    const std::optional<std::string> host = hostPathOf(pathText);
    return host ? succeeded(::DeleteFileA(host->c_str())) : refuseWith(ENOENT);
}

bool createDir(std::string_view pathText)
{
    const std::optional<std::string> host = hostPathOf(pathText);
    return host ? succeeded(::CreateDirectoryA(host->c_str(), nullptr)) : refuseWith(ENOENT);
}

// The system removes only an empty folder; otherwise this returns false with errno set.
bool removeDir(std::string_view pathText)
{
    const std::optional<std::string> host = hostPathOf(pathText);
    return host ? succeeded(::RemoveDirectoryA(host->c_str())) : refuseWith(ENOENT);
}

// An existing file under the new name is replaced. Without MOVEFILE_COPY_ALLOWED a move to another
// volume fails rather than turning into a copy.
bool renameFile(std::string_view from, std::string_view to)
{
    const std::optional<std::string> fromHost = hostPathOf(from);
    const std::optional<std::string> toHost = hostPathOf(to);
    if (!fromHost || !toHost)
        return refuseWith(ENOENT);
    // A read-only file is not replaced (see File::open for why this is checked here).
    const std::optional<unsigned> target = detail::hostAttributes(*toHost);
    // A missing target has no attributes and passes. A target folder also passes, leaving the
    // refusal to MoveFileExA.
    if (target && (*target & attr::ReadOnly) != 0 && (*target & attr::Directory) == 0)
        return refuseWith(EACCES);
    return succeeded(::MoveFileExA(fromHost->c_str(), toHost->c_str(), MOVEFILE_REPLACE_EXISTING));
}

bool renameNoReplace(std::string_view from, std::string_view to)
{
    const std::optional<std::string> fromHost = hostPathOf(from);
    const std::optional<std::string> toHost = hostPathOf(to);
    if (!fromHost || !toHost)
        return refuseWith(ENOENT);
    // Without MOVEFILE_REPLACE_EXISTING the system refuses an existing name;
    // MOVEFILE_WRITE_THROUGH returns once the new name is on the disk.
    if (::MoveFileExA(fromHost->c_str(), toHost->c_str(), MOVEFILE_WRITE_THROUGH))
        return true;
    return refuseWith(detail::lastErrnoOf({*fromHost, *toHost}));
}

bool syncFolder(std::string_view pathText)
{
    const std::optional<std::string> host = hostPathOf(pathText);
    if (!host)
        return refuseWith(ENOENT);
    // Write access is requested because FlushFileBuffers demands it, and
    // FILE_FLAG_BACKUP_SEMANTICS because the target is a folder. Sharing everything keeps other
    // users of the folder undisturbed.
    const HANDLE folder = ::CreateFileA(host->c_str(), GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE)
        return succeeded(FALSE);
    // errno is settled before CloseHandle, which could change the last error.
    const bool synced = succeeded(::FlushFileBuffers(folder));
    ::CloseHandle(folder);
    return synced;
}

std::string getCurrentDir()
{
    char buffer[MAX_PATH + 1] = {};
    const DWORD length = ::GetCurrentDirectoryA(sizeof buffer, buffer);
    // On success the length leaves out the closing zero. If the buffer is too small, the call
    // returns the size it needs instead, so a length above MAX_PATH means the buffer holds no
    // usable path.
    if (length == 0 || length > MAX_PATH) {
        const DWORD error = ::GetLastError();
        throw InOutError("Cannot get the current directory. " + detail::win32Message(error),
                         detail::errnoOfWin32(error));
    }
    return pathTextOf(std::string(buffer, length));
}

// This changes the directory for all threads of the process, and with it the meaning of relative
// paths.
bool setCurrentDir(std::string_view pathText)
{
    const std::optional<std::string> host = hostPathOf(pathText);
    return host ? succeeded(::SetCurrentDirectoryA(host->c_str())) : refuseWith(ENOENT);
}

// Because only the name is kept, a folder renamed during the scope is not found again when the
// guard ends.
struct CurrentDirGuard::Saved {
    std::string folder; // the host path: the name, not the folder
};

CurrentDirGuard::CurrentDirGuard()
{
    char buffer[MAX_PATH + 1] = {};
    const DWORD length = ::GetCurrentDirectoryA(sizeof buffer, buffer);
    // If the directory cannot be read or is too long, saved_ stays empty and the destructor
    // restores nothing.
    if (length != 0 && length <= MAX_PATH)
        saved_ = std::make_unique<Saved>(Saved{std::string(buffer, length)});
}

CurrentDirGuard::~CurrentDirGuard()
{
    // Nothing to report from a destructor: a folder that can no longer be
    // entered leaves the current directory where the scope left it.
    if (saved_)
        ::SetCurrentDirectoryA(saved_->folder.c_str());
}

// With failIfExists false an existing target is overwritten; with true the copy fails and the
// target stays as it was.
bool copyFile(std::string_view from, std::string_view to, bool failIfExists)
{
    const std::optional<std::string> fromHost = hostPathOf(from);
    const std::optional<std::string> toHost = hostPathOf(to);
    if (!fromHost || !toHost)
        return refuseWith(ENOENT);
    return succeeded(::CopyFileA(fromHost->c_str(), toHost->c_str(), failIfExists ? TRUE : FALSE));
}

// Returns an empty text when there is no usable folder, otherwise a path ending in a backslash, so
// that a name can be appended directly.
std::string tempDirectory()
{
    char buffer[MAX_PATH + 1] = {};
    const DWORD length = ::GetTempPathA(sizeof buffer, buffer);
    if (length == 0 || length > MAX_PATH)
        return {};
    const std::string host(buffer, length);
    // GetTempPathA does not check that the folder it names exists, so that is checked here.
    const std::optional<unsigned> attributes = detail::hostAttributes(host);
    if (!attributes || (*attributes & attr::Directory) == 0)
        return {};
    std::string text = pathTextOf(host);
    if (text.back() != '\\')
        text += '\\';
    return text;
}

// Returns the path text of a new, empty file that is already closed. The file stays on the disk
// until someone deletes it.
std::string createTempFile(std::string_view folderText, std::string_view prefix)
{
    std::string folder = expandPathText(folderText);
    if (folder.empty() || folder.back() != '\\')
        folder += '\\';
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string text = folder + std::string(prefix) + randomNameCharacters() + ".tmp";
        const std::string host = requireHostPath(text, "Cannot create file");
        // CREATE_NEW makes the existence test and the creation one step, so two processes drawing
        // the same name cannot both get it.
        const HANDLE file =
            ::CreateFileA(host.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            ::CloseHandle(file);
            return text;
        }
        const int code = detail::lastErrno();
        // Only a name clash is worth another draw; an error such as a missing folder would come
        // back on the next attempt.
        if (code != EEXIST)
            throw FileError("Cannot create file \"" + text + "\". " + systemErrorMessage(code), code, text);
    }
    throw FileError("Cannot create file in \"" + folder + "\". " + systemErrorMessage(EEXIST), EEXIST, folder);
}

// Gives the file a second name, a hard link, in its own folder. Both names lead to the same data,
// and deleting one leaves the other.
std::string createTempLink(std::string_view fileText, std::string_view prefix)
{
    const std::string text = expandPathText(fileText);
    const std::string host = requireHostPath(text, "Cannot open file");
    // Hard links cannot cross volumes, so the link goes beside the file. The + 1 keeps the
    // backslash: "C:\a\b.txt" gives "C:\a\".
    const std::string folderText = text.substr(0, text.rfind('\\') + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string linkText = folderText + std::string(prefix) + randomNameCharacters() + ".tmp";
        const std::string linkHost = requireHostPath(linkText, "Cannot create file");
        // CreateHardLinkA refuses an existing name, so the retry works as in createTempFile.
        if (::CreateHardLinkA(linkHost.c_str(), host.c_str(), nullptr))
            return linkText;
        const int code = detail::lastErrno();
        if (code != EEXIST)
            throw FileError("Cannot create file \"" + linkText + "\". " + systemErrorMessage(code), code, linkText);
    }
    throw FileError("Cannot create a second name for \"" + text + "\". " + systemErrorMessage(EEXIST), EEXIST, text);
}

namespace {

// CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9: with any extension, any
// case and blanks before the dot, Windows opens the device, not a file.
bool namesADevice(std::string_view name)
{
    // Cuts at the first dot, then drops blanks: "com1 .txt" becomes "com1 ", then "com1", and in
    // capitals "COM1", a device. Without a dot the whole name is the stem.
    std::string stem(name.substr(0, name.find('.')));
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    for (char& c : stem)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL")
        return true;
    // The length test keeps longer names out: COM10 is an ordinary name, and so is COM0 because
    // the digit starts at 1.
    return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
           stem[3] >= '1' && stem[3] <= '9';
}

bool keptAsItIs(std::string_view name)
{
    // Windows drops a dot or blank at the end, so the file would get a different name from the one
    // asked for.
    if (name.empty() || name.back() == '.' || name.back() == ' ')
        return false;
    // The cast matters where char is signed: bytes from 0x80 up would be negative and pass for
    // control characters.
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos)
            return false;
    return true;
}

} // namespace

// Creates nothing: it returns if the name can be used and throws FileError if not. The exception
// carries the path as the caller wrote it, not the expanded one.
void checkNewFileName(std::string_view pathText)
{
    const std::string text = expandPathText(pathText);
    // The name is a view into text, which must therefore stay alive and unchanged to the end of
    // the function.
    const std::string_view name = std::string_view(text).substr(text.find_last_of('\\') + 1);
    const auto refuse = [&](int code, const std::string& reason) {
        throw FileError("Cannot create file \"" + std::string(pathText) + "\". " + reason, code,
                        std::string(pathText));
    };
    // Tested first so that a device name gets its own message; keptAsItIs would accept a plain
    // "NUL".
    if (namesADevice(name))
        refuse(EINVAL, "\"" + std::string(name) + "\" is the name of a device on Windows, not of a file.");
    if (!keptAsItIs(name))
        refuse(EINVAL, "Windows does not keep the name \"" + std::string(name) + "\" as it is.");
    const std::string host = requireHostPath(text, "Cannot create file");
    // A single name may have 255 characters. MAX_PATH is 260 with the closing zero, so the longest
    // host path accepted here has 259.
    if (name.size() > 255 || host.size() >= MAX_PATH)
        refuse(ENAMETOOLONG, systemErrorMessage(ENAMETOOLONG));
}

// Compares only volume and file number; size and times could change between the two lookups.
// Different names of one file match, and a path that cannot be opened matches nothing, not even
// itself.
bool sameFile(std::string_view first, std::string_view second)
{
    const auto a = fileIdentityOf(first);
    const auto b = fileIdentityOf(second);
    return a && b && a->device == b->device && a->number == b->number;
}

std::string executableDirectory()
{
    char buffer[MAX_PATH + 1] = {};
    // A null module stands for the program that is running.
    const DWORD length = ::GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    const std::string path(buffer, length);
    // The result has no backslash at the end: "C:\app\run.exe" gives "C:\app".
    return path.substr(0, path.find_last_of('\\'));
}

} // namespace qvn::platform
