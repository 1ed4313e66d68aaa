/*
 * Reaches each folder from the already open handle of its parent and caches it by its path below
 * the root. The mutex guards the cache alone: folders are made and opened outside it, so two
 * threads may open the same one.
 */
#include "Destination.h"

#include <cerrno>

#include "EngineError.h"

namespace qvn::engines {

Destination::Destination(const std::string& hostFolder)
    : root_(std::make_shared<const Fd>(host::openFolder(hostFolder)))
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
        // EEXIST is no failure: another thread or an earlier run may have made it, and the open
        // below decides whether it can be entered.
        if (int rc = create ? host::makeFolderAt(*folder, parts[i]) : 0; rc != 0 && rc != EEXIST)
            throw IoError("cannot create a folder", rc, parts[i]);
        auto next = std::make_shared<const Fd>(host::openFolderAt(*folder, parts[i]));
        if (!next->valid()) {
            // Saved first, since the status call below may change errno.
            const int code = errno;
            if (!create && code == ENOENT)
                return nullptr;
            // A link in the way is refused as such, whatever the system
            // says of it ("not a directory").
            if (const auto status = host::statusAt(*folder, parts[i]); status && status->kind == host::Kind::Link)
                throw IoError("a folder of the path is a link, which is never followed", ELOOP, parts[i]);
            throw IoError("cannot open a folder", code, parts[i]);
        }
        // If another thread got here first, emplace keeps its handle and this one is dropped, so
        // callers share one.
        std::lock_guard lock(mutex_);
        folder = opened_.emplace(key, std::move(next)).first->second;
    }
    return folder;
}

} // namespace qvn::engines
