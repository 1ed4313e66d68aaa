#include "transfer/KeptBatch.h"

#include <vector>

#include "platform/FileSearch.h"
#include "platform/FileSystem.h"
#include "platform/LocalTime.h"

namespace qvn::transfer {

namespace {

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

// A new folder of its own for this batch: two runs in one second get two.
std::optional<std::string> createBatchFolder(const std::string& base, const std::string& stamp)
{
    if (!platform::directoryExists(base) && !platform::createDir(base))
        return std::nullopt;
    for (int attempt = 1; attempt < 1000; ++attempt) {
        const std::string batch = base + "\\" + stamp + (attempt == 1 ? "" : "-" + std::to_string(attempt));
        if (platform::createDir(batch))
            return batch;
        if (!platform::directoryExists(batch))
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> moveToKeptBatch(const std::string& folder, std::time_t now)
{
    const std::string source = withoutTrailingSeparators(folder);
    std::vector<std::string> names;
    for (const auto& entry : platform::findFiles(source + "\\*.*", platform::attr::AnyFile))
        if (entry.name != "." && entry.name != "..")
            names.push_back(entry.name);
    if (names.empty())
        return std::nullopt;
    const std::optional<std::string> batch = createBatchFolder(source + ".previous", timeStamp(now));
    if (!batch)
        return std::nullopt;
    for (const std::string& name : names)
        platform::renameNoReplace(source + "\\" + name, *batch + "\\" + name); // a refusal leaves it here
    // The moves reach the disk before anything new comes in.
    platform::syncFolder(*batch);
    platform::syncFolder(source);
    return batch;
}

} // namespace qvn::transfer
