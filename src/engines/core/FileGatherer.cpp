#include "FileGatherer.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <set>
#include <sys/stat.h>

#include "engines/EngineAbi.h"
#include "EntryNames.h"
#include "ZipRecords.h"
#include "platform/FileSearch.h"

namespace qvn::engines {

namespace {

bool hasWildcard(const std::string& pattern)
{
    return pattern.find_first_of("*?") != std::string::npos;
}

// Why a file that is no folder cannot be added (a QVN_UNSUPPORTED_ value), or 0.
int unsupportedDetail(const struct stat& st)
{
    if (S_ISLNK(st.st_mode))
        return QVN_UNSUPPORTED_LINK;
    if (!S_ISREG(st.st_mode))
        return QVN_UNSUPPORTED_SPECIAL;
    return st.st_size > kMaxSize ? QVN_UNSUPPORTED_SIZE : 0;
}

class Gatherer {
public:
    Gatherer(const AddOptions& options, dev_t device, ino_t inode)
        : options_(options), archiveDevice_(device), archiveInode_(inode)
    {
    }

    void gather(const AddSpec& spec)
    {
        std::size_t before = result_.items.size() + result_.notices.size();
        struct stat st{};
        std::string named = spec.hostFolder + "/" + spec.pattern;
        if (!hasWildcard(spec.pattern) && ::stat(named.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            // A spec naming a folder stands for everything in it.
            std::string prefix = spec.storedPrefix + spec.pattern + "/";
            addFolderEntry(named, prefix, st, spec);
            walk(spec, named, prefix, "*", true);
        } else {
            walk(spec, spec.hostFolder, spec.storedPrefix, spec.pattern, true);
        }
        if (result_.items.size() + result_.notices.size() == before)
            result_.notices.push_back({spec.text, QVN_SKIP_NO_MATCH, 0});
    }

    Gathered take() { return std::move(result_); }

private:
    void walk(const AddSpec& spec, const std::string& folder, const std::string& prefix, const std::string& pattern,
              bool top)
    {
        DIR* dir = ::opendir(folder.c_str());
        if (!dir) {
            if (!top || errno != ENOENT)
                result_.notices.push_back({prefix.empty() ? spec.text : prefix, QVN_SKIP_CANNOT_READ, errno});
            return;
        }
        std::vector<std::string> names;
        while (dirent* d = ::readdir(dir)) {
            std::string name = d->d_name;
            if (name != "." && name != ".." && (options_.includeHidden || name.front() != '.'))
                names.push_back(std::move(name));
        }
        ::closedir(dir);
        std::sort(names.begin(), names.end());

        std::vector<std::string> subfolders;
        for (const auto& name : names) {
            std::string path = folder + "/" + name;
            struct stat st{};
            if (::lstat(path.c_str(), &st) != 0)
                continue;
            if (S_ISDIR(st.st_mode)) {
                subfolders.push_back(name);
                continue;
            }
            if (!platform::matchesWildcard(name, pattern))
                continue;
            if (st.st_dev == archiveDevice_ && st.st_ino == archiveInode_)
                continue;
            std::string stored = options_.junkFolderNames ? name : prefix + name;
            if (int detail = unsupportedDetail(st))
                result_.notices.push_back({stored, QVN_SKIP_UNSUPPORTED, detail});
            else
                addItem({path, stored, st.st_size, st.st_mtim.tv_sec, st.st_mode & 07777, false, &spec});
        }
        if (!spec.recurse)
            return;
        for (const auto& name : subfolders) {
            std::string path = folder + "/" + name;
            struct stat st{};
            if (::lstat(path.c_str(), &st) != 0)
                continue;
            if (platform::matchesWildcard(name, pattern))
                addFolderEntry(path, prefix + name + "/", st, spec);
            walk(spec, path, prefix + name + "/", pattern, false);
        }
    }

    void addFolderEntry(const std::string& path, const std::string& stored, const struct stat& st,
                        const AddSpec& spec)
    {
        if (options_.folderEntries && !options_.junkFolderNames)
            addItem({path, stored, 0, st.st_mtim.tv_sec, st.st_mode & 07777, true, &spec});
    }

    void addItem(AddItem item)
    {
        // What the extract engine would refuse is not stored: a backup must
        // come back as it went in.
        if (!safeNameParts(item.name, false)) {
            result_.notices.push_back({item.name, QVN_SKIP_UNSAFE_NAME, 0});
            return;
        }
        // Only an exactly equal name is a duplicate: names that differ in
        // case are different files on this host.
        if (!seen_.insert(item.name).second) {
            if (!item.directory)
                result_.notices.push_back({item.name, QVN_SKIP_KEPT, QVN_KEPT_DUPLICATE});
            return;
        }
        result_.items.push_back(std::move(item));
    }

    const AddOptions& options_;
    dev_t archiveDevice_;
    ino_t archiveInode_;
    std::set<std::string> seen_;
    Gathered result_;
};

} // namespace

Gathered gatherFiles(const std::vector<AddSpec>& specs, const AddOptions& options, dev_t archiveDevice,
                     ino_t archiveInode)
{
    Gatherer gatherer(options, archiveDevice, archiveInode);
    for (const auto& spec : specs)
        gatherer.gather(spec);
    return gatherer.take();
}

} // namespace qvn::engines
