// The members of File that are the same on every host: a File owns one
// descriptor of the C run-time, which it closes when it goes.
#include <cerrno>
#include <utility>

#include "platform/Error.h"
#include "platform/File.h"
#include "platform/HostSystem.h"

namespace qvn::platform {

namespace detail {

void openFailed(std::string_view verb, std::string_view pathText, int code)
{
    static const char* const sharingViolation =
        "The process cannot access the file because it is being used by another process.";
    const std::string reason = code == EBUSY ? sharingViolation : systemErrorMessage(code);
    throw FileError(std::string(verb) + " \"" + std::string(pathText) + "\". " + reason, code, std::string(pathText));
}

} // namespace detail

File::File(int fd, std::string pathText) noexcept : fd_(fd), pathText_(std::move(pathText)) {}

File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), pathText_(std::move(other.pathText_))
{
}

File& File::operator=(File&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            detail::closeDescriptor(fd_);
        fd_ = std::exchange(other.fd_, -1);
        pathText_ = std::move(other.pathText_);
    }
    return *this;
}

File::~File()
{
    if (fd_ >= 0)
        detail::closeDescriptor(fd_);
}

std::int64_t File::position()
{
    return seek(0, SeekFrom::Current);
}

void File::close()
{
    if (fd_ < 0)
        return;
    // The descriptor is gone after close whatever it reports.
    if (detail::closeDescriptor(std::exchange(fd_, -1)) != 0 && errno != EINTR)
        fail("Cannot close file");
}

void File::fail(std::string_view what) const
{
    const int code = errno;
    throw FileError(std::string(what) + " \"" + pathText_ + "\". " + systemErrorMessage(code), code, pathText_);
}

} // namespace qvn::platform
