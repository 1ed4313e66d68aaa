/*
 * Creates a file under a random name and owns both its descriptor and the duty to delete it.
 * commitAs() ends that duty by renaming the file into place; until then the destructor, or a move
 * assignment over the object, removes it.
 */
#include "TempFile.h"

#include <cerrno>
#include <cstdio>

#include "EngineError.h"
#include "HostIo.h"

namespace qvn::engines {

namespace {

std::string randomSuffix()
{
    unsigned char bytes[6] = {};
    randomBytes(bytes, sizeof bytes);
    // Six bytes make 12 hex digits plus the terminator; each snprintf overwrites the terminator of
    // the one before.
    char text[13] = {};
    for (std::size_t i = 0; i < sizeof bytes; ++i)
        std::snprintf(text + 2 * i, 3, "%02x", bytes[i]);
    return text;
}

} // namespace

TempFile::TempFile(std::shared_ptr<const Fd> folder, std::string_view prefix, unsigned mode)
    : folder_(std::move(folder))
{
    // A name already taken is tried again with a new suffix, up to 100 times; other errors end the
    // attempt at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = std::string(prefix) + randomSuffix() + ".tmp";
        Fd file = host::createFileAt(*folder_, name, mode);
        if (file.valid()) {
            file_ = std::move(file);
            name_ = std::move(name);
            return;
        }
        if (errno != EEXIST)
            throw IoError("cannot create a temporary file", errno);
    }
    throw IoError("cannot create a temporary file", EEXIST);
}

TempFile& TempFile::operator=(TempFile&& other) noexcept
{
    if (this != &other) {
        discard();
        // Leaves the other object without a folder, so its discard() does nothing.
        folder_ = std::move(other.folder_);
        file_ = std::move(other.file_);
        name_ = std::move(other.name_);
        committed_ = other.committed_;
    }
    return *this;
}

TempFile::~TempFile()
{
    discard();
}

void TempFile::discard() noexcept
{
    if (committed_ || name_.empty() || !folder_)
        return;
    // Closed first: Windows removes no open file.
    close();
    host::removeFileAt(*folder_, name_);
}

// A failed close returns before the rename, so a file whose last writes may be lost does not
// replace the target. After either failure committed_ stays false and the file is still removed.
int TempFile::commitAs(const Fd& targetFolder, const std::string& target)
{
    // Windows renames no open file.
    if (int rc = close(); rc != 0)
        return rc;
    if (int rc = host::renameAt(*folder_, name_, targetFolder, target); rc != 0)
        return rc;
    committed_ = true;
    return 0;
}

int TempFile::close()
{
    int fd = file_.release();
    return fd >= 0 ? host::close(fd) : 0;
}

} // namespace qvn::engines
