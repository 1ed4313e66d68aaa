/*
 * Turns positional reads and writes, which may move fewer bytes than asked, into whole transfers
 * by looping over the rest, and turns failures into IoError.
 */
#include "HostIo.h"

#include <cerrno>

#include "EngineError.h"

namespace qvn::engines {

std::size_t preadFull(int fd, void* buffer, std::size_t size, std::int64_t offset)
{
    auto* p = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        std::int64_t n = host::readAt(fd, p + done, size - done, offset + static_cast<std::int64_t>(done));
        // A signal interrupted the call, so the same range is asked for again; done has not moved.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw IoError("read failed", errno);
        // End of file: asking for 100 bytes with 30 left returns 30, and the caller decides
        // whether that is an error.
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

void pwriteAll(int fd, const void* buffer, std::size_t size, std::int64_t offset)
{
    const auto* p = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        std::int64_t n = host::writeAt(fd, p + done, size - done, offset + static_cast<std::int64_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw IoError("write failed", errno);
        done += static_cast<std::size_t>(n);
    }
}

void randomBytes(void* data, std::size_t size)
{
    if (!host::randomBytes(data, size))
        throw IoError("no random data", errno);
}

} // namespace qvn::engines
