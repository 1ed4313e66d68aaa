/*
 * Moves the entries of a download folder by rename into a new time-stamped batch folder beside it.
 * The names are gathered first, so a folder with nothing to move makes no batch; the batch folder
 * must then exist before the first rename, and both folders are flushed after the last.
 */
#include "transfer/KeptBatch.h"

#include <cerrno>
#include <vector>

#include "platform/FileSearch.h"
#include "platform/FileSystem.h"
#include "platform/LocalTime.h"
#include "transfer/LocalFiles.h"

namespace qvn::transfer {

namespace {

// Without this, "c:\in\" would give "c:\in\.previous", a batch inside the folder being emptied; a
// lone separator stays.
std::string withoutTrailingSeparators(std::string folder)
{
    while (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/'))
        folder.pop_back();
    return folder;
}

std::string timeStamp(std::time_t now)
{
    const std::tm local = platform::localTime(now);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

[[noreturn]] void cannotKeep(const std::string& folder, const std::string& batch, int code)
{
    throw platform::FileError("The earlier content of \"" + folder + "\" cannot be kept aside: cannot create folder \"" +
                                  batch + "\". " + systemErrorMessage(code) + " Nothing was fetched.",
                              code, batch);
}

// A new folder of its own for this batch: two runs in one second get two.
std::string createBatchFolder(const std::string& folder, const std::string& base, const std::string& stamp)
{
    if (!platform::directoryExists(base) && !platform::createDir(base)) {
        // errno is saved before fileExists can change it; a plain file holding the name is
        // reported as EEXIST.
        const int code = errno;
        cannotKeep(folder, base, platform::fileExists(base) ? EEXIST : code);
    }
    // Tries "<stamp>", then "<stamp>-2" up to "<stamp>-999"; only a name already taken by a folder
    // leads to the next one.
    for (int attempt = 1; attempt < 1000; ++attempt) {
        const std::string batch = base + "\\" + stamp + (attempt == 1 ? "" : "-" + std::to_string(attempt));
        if (platform::createDir(batch))
            return batch;
        const int code = errno;
        if (!platform::directoryExists(batch))
            cannotKeep(folder, batch, code);
    }
    cannotKeep(folder, base + "\\" + stamp, EEXIST);
}

} // namespace

std::optional<std::string> moveToKeptBatch(const std::string& folder, std::time_t now)
{
    const std::string source = withoutTrailingSeparators(folder);
    std::vector<std::string> names;
    for (const auto& entry : platform::findFiles(source + "\\*.*", platform::attr::AnyFile))
        if (entry.name != "." && entry.name != ".." && !isPartialDownload(entry.name))
            names.push_back(entry.name);
    if (names.empty())
        return std::nullopt;
    const std::string batch = createBatchFolder(source, source + ".previous", timeStamp(now));
    bool moved = false;
    // The rename stands left of || so that it runs for every name, even once moved is true.
    for (const std::string& name : names)
        moved = platform::renameNoReplace(source + "\\" + name, batch + "\\" + name) || moved; // a refusal leaves it
    if (!moved) {
        // Only the batch goes; the ".previous" folder stays.
        platform::removeDir(batch);
        return std::nullopt;
    }
    // The moves reach the disk before anything new comes in.
    platform::syncFolder(batch);
    platform::syncFolder(source);
    return batch;
}

} // namespace qvn::transfer
