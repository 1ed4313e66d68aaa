// The members of the low-level file layer that are the same on every host.
#include "platform/HostFiles.h"

namespace qvn::platform::host {

Fd& Fd::operator=(Fd&& other) noexcept
{
    if (this != &other) {
        Fd old(release());
        fd_ = other.release();
    }
    return *this;
}

Fd::~Fd()
{
    if (fd_ >= 0)
        host::close(fd_);
}

int Fd::release() noexcept
{
    int fd = fd_;
    fd_ = -1;
    return fd;
}

} // namespace qvn::platform::host
