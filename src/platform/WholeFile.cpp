/*
 * Replaces a file by way of a temporary one in the same folder: create, write, sync, close,
 * rename. If a step after the creation throws, the TemporaryFile object deletes the leftover on
 * the way out. Errors of the inner steps are raised again under the path the caller gave.
 */
#include "platform/WholeFile.h"

#include <cerrno>
#include <string>

#include "platform/Error.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/HostSystem.h"
#include "platform/Text.h"

namespace qvn::platform {

namespace {

[[noreturn]] void cannotCreate(std::string_view pathText, int code)
{
    throw FileError("Cannot create file \"" + std::string(pathText) + "\". " + systemErrorMessage(code), code,
                    std::string(pathText));
}

// Deletes the temporary file unless it was renamed into place.
struct TemporaryFile {
    std::string pathText;
    bool kept = false;
    ~TemporaryFile()
    {
        if (!kept)
            deleteFile(pathText);
    }
};

} // namespace

void writeFileWhole(std::string_view pathText, std::string_view data)
{
    const std::string target = expandPathText(pathText);
    TemporaryFile temporary;
    try {
        temporary.pathText = createTempFile(extractFilePath(target), "~qvn");
    } catch (const FileError& error) {
        // Only the system code is taken over, because the caught error may name a path the caller
        // never gave.
        cannotCreate(pathText, error.systemCode());
    }
    try {
        File file = File::open(temporary.pathText, Access::Write, Share::Exclusive);
        file.write(data.data(), data.size());
        detail::giveNewFileMode(file);
        // The data must reach the disk before the rename, or a crash could leave the target's name
        // on incomplete content.
        file.sync();
        file.close();
    } catch (const FileError& error) {
        cannotCreate(pathText, error.systemCode());
    }
    if (!renameFile(temporary.pathText, target))
        cannotCreate(pathText, errno);
    // The temporary name no longer exists, so the destructor must not try to delete it.
    temporary.kept = true;
}

} // namespace qvn::platform
