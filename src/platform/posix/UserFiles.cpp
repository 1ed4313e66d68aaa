/*
 * Locates per-user files, reads files that must be closed to other users, and appends lines to
 * private ones. Reading reports an unsuitable file through its exposure and throws only on system
 * errors, while appending gives up silently.
 */
#include "platform/UserFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/Error.h"

namespace qvn::platform {

namespace {

// Makes an unset variable look the same as an empty one, so callers test only for empty.
std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Closes a descriptor on every path.
struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

[[noreturn]] void cannotRead(const std::string& hostPath)
{
    // Reads errno first, so it must be called right after the failed call. The caller's descriptor
    // closes only later, as the exception unwinds.
    const int code = errno;
    throw FileError(systemErrorMessage(code), code, hostPath);
}

} // namespace

std::optional<std::string> userFile(UserFolder kind, std::string_view name)
{
    const std::string file = "/" + std::string(name);
    if (kind == UserFolder::Config) {
        if (const std::string config = environment("XDG_CONFIG_HOME"); !config.empty())
            return config + file;
        return environment("HOME") + "/.config" + file;
    }
    // A relative value is ignored and HOME is tried instead; without an absolute path from either
    // there is no state file.
    if (const std::string state = environment("XDG_STATE_HOME"); !state.empty() && state.front() == '/')
        return state + file;
    if (const std::string home = environment("HOME"); !home.empty() && home.front() == '/')
        return home + "/.local/state" + file;
    return std::nullopt;
}

// Only ENOENT counts as missing. A path that cannot be reached for lack of permission is not
// reported as missing.
bool hostPathMissing(const std::string& hostPath)
{
    return ::access(hostPath.c_str(), F_OK) != 0 && errno == ENOENT;
}

GuardedFile readGuardedFile(const std::string& hostPath)
{
    // The checks below use this open descriptor, so the file that is checked is the very one that
    // is read, even if the path is changed meanwhile.
    Descriptor file{::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC)};
    struct stat info {};
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0)
        cannotRead(hostPath);
    if (!S_ISREG(info.st_mode))
        return {Exposure::NotRegular, {}};
    // Tested before any content is read. Mode 0640 is reported as readable and 0620 as changeable
    // by others; 0660 is both and reports the first, while 0600 passes.
    if ((info.st_mode & (S_IRGRP | S_IROTH)) != 0)
        return {Exposure::ReadableByOthers, {}};
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return {Exposure::ChangeableByOthers, {}};
    GuardedFile guarded;
    char buffer[4096];
    while (true) {
        const ssize_t got = ::read(file.fd, buffer, sizeof buffer);
        if (got < 0) {
            // A signal interrupted the read before it got any data, so it is simply repeated.
            if (errno == EINTR)
                continue;
            cannotRead(hostPath);
        }
        if (got == 0)
            break;
        guarded.content.append(buffer, static_cast<std::size_t>(got));
    }
    return guarded;
}

std::string makePrivateAdvice(const std::string& hostPath)
{
    return "chmod 600 " + hostPath;
}

void appendPrivateLine(const std::string& hostPath, std::string_view line)
{
    const std::filesystem::path folder = std::filesystem::path(hostPath).parent_path();
    std::error_code ignored;
    // Only a folder that is missing is created and closed to others; an existing one keeps its
    // mode.
    if (!folder.empty() && !std::filesystem::exists(folder, ignored)) {
        std::filesystem::create_directories(folder, ignored);
        ::chmod(folder.c_str(), 0700);
    }
    // The mode 0600 counts only when the file is created here. O_APPEND places each write at the
    // current end, and O_NOFOLLOW refuses a link in place of the file.
    const int fd = ::open(hostPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    // One write per line, so that lines of two runs never interleave.
    [[maybe_unused]] const ssize_t written = ::write(fd, line.data(), line.size());
    ::close(fd);
}

} // namespace qvn::platform
