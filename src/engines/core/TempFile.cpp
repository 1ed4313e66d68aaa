#include "TempFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include "EngineError.h"

namespace qvn::engines {

namespace {

std::string randomSuffix()
{
    unsigned char bytes[6] = {};
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
        throw IoError("no random data for a temporary name", errno);
    char text[13] = {};
    for (std::size_t i = 0; i < sizeof bytes; ++i)
        std::snprintf(text + 2 * i, 3, "%02x", bytes[i]);
    return text;
}

} // namespace

TempFile::TempFile(int folderFd, std::string_view prefix, unsigned mode)
    : folder_(::fcntl(folderFd, F_DUPFD_CLOEXEC, 0))
{
    if (!folder_.valid())
        throw IoError("cannot use the folder", errno);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = std::string(prefix) + randomSuffix() + ".tmp";
        Fd file(::openat(folder_.get(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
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
    if (!committed_ && !name_.empty() && folder_.valid())
        ::unlinkat(folder_.get(), name_.c_str(), 0);
}

int TempFile::commitAs(int targetFolderFd, std::string_view target)
{
    if (::renameat(folder_.get(), name_.c_str(), targetFolderFd, std::string(target).c_str()) != 0)
        return errno;
    committed_ = true;
    return 0;
}

int TempFile::close()
{
    int fd = file_.release();
    return fd >= 0 && ::close(fd) != 0 ? errno : 0;
}

} // namespace qvn::engines
