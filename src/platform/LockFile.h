#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace qvn::platform {

// A lock that one holder at a time has, across processes: a file of its own
// (named by a path text), locked by the system while it is held and removed
// when it is released. The system releases the lock of a holder that ends,
// killed too; a lock file such a holder leaves behind locks nothing, and the
// next taker takes it over.
class LockFile {
public:
    // The lock, or nullopt while another holder has it. Raises FileError
    // when the file cannot be made (its folder takes no new file).
    static std::optional<LockFile> tryTake(std::string_view pathText);

    LockFile(LockFile&& other) noexcept
        : fd_(std::exchange(other.fd_, -1)), hostPath_(std::move(other.hostPath_))
    {
    }
    LockFile& operator=(LockFile&& other) noexcept
    {
        if (this != &other) {
            release();
            fd_ = std::exchange(other.fd_, -1);
            hostPath_ = std::move(other.hostPath_);
        }
        return *this;
    }
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;
    // Releases the lock and removes the file.
    ~LockFile() { release(); }

private:
    LockFile(int fd, std::string hostPath) noexcept : fd_(fd), hostPath_(std::move(hostPath)) {}
    void release() noexcept;

    int fd_ = -1; // a descriptor of the C run-time on the locked file
    std::string hostPath_;
};

} // namespace qvn::platform
