/*
 * Mounts a tmpfs over a folder for the object's lifetime and can fill it with empty files until
 * creation fails.
 */
#include "support/TmpfsMount.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>

namespace qvn::test {

TmpfsMount::TmpfsMount(std::string folder, const std::string& options) : folder_(std::move(folder))
{
    std::filesystem::create_directories(folder_);
    // Without root the mount is not even tried; a refused mount also just leaves mounted_ false.
    mounted_ = ::geteuid() == 0 && ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

TmpfsMount::~TmpfsMount()
{
    // MNT_DETACH takes the mount out of the tree even while files in it are open.
    if (mounted_)
        ::umount2(folder_.c_str(), MNT_DETACH);
}

int TmpfsMount::useUpFreeFiles() const
{
    int made = 0;
    for (;; ++made) {
        const std::string name = folder_ + "/filler-" + std::to_string(made);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            return made;
        ::close(fd);
    }
}

} // namespace qvn::test
