#pragma once

#include <cstddef>
#include <cstdint>

namespace qvn::engines {

// An open host file descriptor, closed when the object goes.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) noexcept : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(other.release()) {}
    Fd& operator=(Fd&& other) noexcept;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd();

    int get() const noexcept { return fd_; }
    bool valid() const noexcept { return fd_ >= 0; }
    int release() noexcept;

private:
    int fd_ = -1;
};

// I/O that either completes or raises IoError carrying errno.
std::size_t preadFull(int fd, void* buffer, std::size_t size, std::int64_t offset); // short only at EOF
void pwriteAll(int fd, const void* buffer, std::size_t size, std::int64_t offset);

} // namespace qvn::engines
