#include "Destination.h"

#include <cerrno>
#include <fcntl.h>

#include "EngineError.h"

namespace qvn::engines {

Destination::Destination(const std::string& hostFolder)
    : root_(::open(hostFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    if (!root_.valid())
        throw IoError("cannot open the destination folder", errno, hostFolder);
}

Fd Destination::folderOf(const std::vector<std::string>& parts, bool create) const
{
    Fd folder(::fcntl(root_.get(), F_DUPFD_CLOEXEC, 0));
    if (!folder.valid())
        throw IoError("cannot open the destination folder", errno);
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const char* name = parts[i].c_str();
        if (create && ::mkdirat(folder.get(), name, 0777) != 0 && errno != EEXIST)
            throw IoError("cannot create a folder", errno, parts[i]);
        Fd next(::openat(folder.get(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.valid()) {
            if (!create && errno == ENOENT)
                return Fd();
            throw IoError("cannot open a folder", errno, parts[i]);
        }
        folder = std::move(next);
    }
    return folder;
}

bool Destination::lookup(int folderFd, const std::string& name, struct stat& st)
{
    return ::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

} // namespace qvn::engines
