/*
 * Turns the add specs into one list of files and folders to store, plus notices for what was left
 * behind. Each spec is resolved to a folder and a pattern, and that folder is walked, with its own
 * files taken before its subfolders. What is found passes a shared check on names and duplicates,
 * so the first spec to reach a stored name wins over later ones.
 */
#include "FileGatherer.h"

#include <algorithm>
#include <cerrno>
#include <set>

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
int unsupportedDetail(const host::Status& status)
{
    if (status.kind == host::Kind::Link)
        return QVN_UNSUPPORTED_LINK;
    if (status.kind != host::Kind::File)
        return QVN_UNSUPPORTED_SPECIAL;
    // The size is tested last, as it matters only for a regular file.
    return status.size > kMaxSize ? QVN_UNSUPPORTED_SIZE : 0;
}

class Gatherer {
public:
    Gatherer(const AddOptions& options, const std::vector<host::Status>& leftOut)
        : options_(options), leftOut_(leftOut)
    {
    }

    void gather(const AddSpec& spec)
    {
        // Items and notices are counted together, so a spec whose files were all refused gets
        // their reasons and no "no match" on top.
        std::size_t before = result_.items.size() + result_.notices.size();
        std::string named = host::joinPath(spec.hostFolder, spec.pattern);
        // A link named outright is followed, so a link to a folder is walked as that folder. Links
        // met during a walk are not followed and become notices.
        const std::optional<host::Status> status =
            hasWildcard(spec.pattern) ? std::nullopt : host::statusOf(named, true);
        if (status && status->kind == host::Kind::Folder) {
            // A spec naming a folder stands for everything in it.
            std::string prefix = spec.storedPrefix + spec.pattern + "/";
            addFolderEntry(named, prefix, *status, spec);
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
        std::optional<std::vector<std::string>> listed = host::listFolder(folder);
        if (!listed) {
            // A missing starting folder is passed over here because gather() then reports the spec
            // as matching nothing. Below the top, a folder that has vanished is reported as
            // unreadable.
            if (!top || errno != ENOENT)
                result_.notices.push_back({prefix.empty() ? spec.text : prefix, QVN_SKIP_CANNOT_READ, errno});
            return;
        }
        std::vector<std::string> names;
        for (std::string& name : *listed) {
            // This applies to folders too, so without includeHidden nothing beneath a dot folder
            // is reached.
            if (options_.includeHidden || name.front() != '.')
                names.push_back(std::move(name));
        }
        // The order in which the host lists a folder is not fixed; sorting keeps the result stable
        // between runs.
        std::sort(names.begin(), names.end());

        std::vector<std::string> subfolders;
        for (const auto& name : names) {
            std::string path = host::joinPath(folder, name);
            const std::optional<host::Status> st = host::statusOf(path, false);
            if (!st)
                continue;
            if (st->kind == host::Kind::Folder) {
                // Set aside before the pattern is tested, so "*.txt" still finds files inside a
                // folder named "docs".
                subfolders.push_back(name);
                continue;
            }
            if (!platform::matchesWildcard(name, pattern))
                continue;
            if (isLeftOut(*st))
                continue;
            std::string stored = options_.junkFolderNames ? name : prefix + name;
            if (int detail = unsupportedDetail(*st))
                result_.notices.push_back({stored, QVN_SKIP_UNSUPPORTED, detail});
            else
                addItem({path, stored, st->size, st->modified, st->mode, false, &spec, {}});
        }
        if (!spec.recurse)
            return;
        for (const auto& name : subfolders) {
            std::string path = host::joinPath(folder, name);
            const std::optional<host::Status> st = host::statusOf(path, false);
            if (!st)
                continue;
            // The pattern decides only whether the folder gets an entry of its own: with "s*",
            // "src" gets one and "docs" does not, but both are walked.
            if (platform::matchesWildcard(name, pattern))
                addFolderEntry(path, prefix + name + "/", *st, spec);
            walk(spec, path, prefix + name + "/", pattern, false);
        }
    }

    bool isLeftOut(const host::Status& status) const
    {
        // Compares identity, not path, so the archive is recognised through a hard link or another
        // spelling of its path as well.
        return std::ranges::any_of(leftOut_, [&status](const host::Status& file) {
            return status.device == file.device && status.inode == file.inode;
        });
    }

    void addFolderEntry(const std::string& path, const std::string& stored, const host::Status& status,
                        const AddSpec& spec)
    {
        // With folder names junked, stored files no longer refer to their folders, so no folder
        // entries are made.
        if (options_.folderEntries && !options_.junkFolderNames)
            addItem({path, stored, 0, status.modified, status.mode, true, &spec, {}});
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
            // A folder reached twice, as when two specs overlap, is dropped silently; only a
            // repeated file is worth a notice.
            if (!item.directory)
                result_.notices.push_back({item.name, QVN_SKIP_KEPT, QVN_KEPT_DUPLICATE});
            return;
        }
        result_.items.push_back(std::move(item));
    }

    const AddOptions& options_;
    const std::vector<host::Status>& leftOut_;
    std::set<std::string> seen_;
    Gathered result_;
};

} // namespace

// Each item keeps a pointer to the spec it came from, so specs must outlive the returned items and
// must not be reallocated meanwhile.
Gathered gatherFiles(const std::vector<AddSpec>& specs, const AddOptions& options,
                     const std::vector<host::Status>& leftOut)
{
    Gatherer gatherer(options, leftOut);
    for (const auto& spec : specs)
        gatherer.gather(spec);
    return gatherer.take();
}

} // namespace qvn::engines
