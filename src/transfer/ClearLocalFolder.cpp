/*
 * Walks a folder tree by recursion, deleting files as it meets them and entering the subfolders
 * that are no links.
 */
#include "transfer/ClearLocalFolder.h"

#include <filesystem>
#include <system_error>

#include "platform/FileSearch.h"
#include "platform/FileSystem.h"

namespace qvn::transfer {

namespace {

bool isLinkedFolder(const std::string& pathText)
{
    const auto host = platform::hostPathOf(pathText);
    std::error_code ignored;
    // A path that has no host path counts as linked, so it is not entered.
    return !host || std::filesystem::is_symlink(*host, ignored);
}

} // namespace

void clearLocalFolder(const std::string& folder)
{
    for (const auto& entry : platform::findFiles(folder + "\\*.*", platform::attr::AnyFile)) {
        const std::string path = folder + "\\" + entry.name;
        if ((entry.attributes & platform::attr::Directory) == 0) {
            platform::deleteFile(path); // a refusal leaves the file
            continue;
        }
        // Without the test for the two dot entries the recursion would revisit this folder and
        // climb into its parent.
        if (entry.name == "." || entry.name == ".." || isLinkedFolder(path))
            continue;
        clearLocalFolder(path);
    }
}

} // namespace qvn::transfer
