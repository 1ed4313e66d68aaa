#include "Destination.h"

#include <cerrno>
#include <fcntl.h>

#include "EngineError.h"

namespace qvn::engines {

Destination::Destination(const std::string& hostFolder)
    : root_(std::make_shared<const Fd>(::open(hostFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)))
{
    if (!root_->valid())
        throw IoError("cannot open the destination folder", errno, hostFolder);
}

std::shared_ptr<const Fd> Destination::folderOf(const std::vector<std::string>& parts, bool create) const
{
    std::shared_ptr<const Fd> folder = root_;
    std::string key;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        key += parts[i] + "/";
        {
            std::lock_guard lock(mutex_);
            auto found = opened_.find(key);
            if (found != opened_.end()) {
                folder = found->second;
                continue;
            }
        }
        const char* name = parts[i].c_str();
        if (create && ::mkdirat(folder->get(), name, 0777) != 0 && errno != EEXIST)
            throw IoError("cannot create a folder", errno, parts[i]);
        auto next = std::make_shared<const Fd>(::openat(folder->get(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next->valid()) {
            if (!create && errno == ENOENT)
                return nullptr;
            throw IoError("cannot open a folder", errno, parts[i]);
        }
        std::lock_guard lock(mutex_);
        folder = opened_.emplace(key, std::move(next)).first->second;
    }
    return folder;
}

bool Destination::lookup(int folderFd, const std::string& name, struct stat& st)
{
    return ::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

} // namespace qvn::engines
