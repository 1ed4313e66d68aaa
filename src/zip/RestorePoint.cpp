#include "zip/RestorePoint.h"

#include <cerrno>

#include "platform/Error.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "zip/Format.h"
#include "zip/Messages.h"
#include "zip/ZipException.h"

namespace qvn::zip {

namespace {

constexpr const char* SavedPrefix = "zzz";

// A copy whose content is on the disk: a restore renames it over the
// archive, and that rename must not reach the disk before the content does.
// false when refused (errno set).
bool copyToDisk(const std::string& from, const std::string& to)
{
    if (!platform::copyFile(from, to, false))
        return false;
    try {
        platform::File::open(to, platform::Access::Write, platform::Share::Exclusive).sync();
        return true;
    } catch (const platform::FileError& error) {
        errno = error.systemCode();
        return false;
    }
}

// A copy of the archive beside it, for a file system without links.
std::string copyBeside(const std::string& archive)
{
    std::string copy;
    try {
        copy = platform::createTempFile(platform::extractFilePath(archive), SavedPrefix);
    } catch (const platform::FileError& error) {
        throw ZipException(format(msg::FolderTakesNoNewFile, archive) + " " + systemErrorMessage(error.systemCode()),
                           error.systemCode(), archive);
    }
    if (!copyToDisk(archive, copy)) {
        const int code = errno;
        platform::deleteFile(copy);
        throw ZipException(format(msg::CannotKeepArchive, archive) + " " + systemErrorMessage(code), code, archive);
    }
    return copy;
}

} // namespace

RestorePoint::RestorePoint(std::string archive) : archive_(std::move(archive))
{
    if (!platform::fileExists(archive_))
        return;
    try {
        saved_ = platform::createTempLink(archive_, SavedPrefix);
    } catch (const platform::FileError&) {
        saved_ = copyBeside(archive_);
    }
}

RestorePoint::~RestorePoint()
{
    if (!keep_ && !saved_.empty())
        platform::deleteFile(saved_);
}

bool RestorePoint::archiveIsTheKeptOne() const
{
    return restored_ || (!saved_.empty() && platform::sameFile(saved_, archive_));
}

void RestorePoint::restore()
{
    if (saved_.empty()) {
        platform::deleteFile(archive_);
        return;
    }
    if (platform::sameFile(saved_, archive_)) {
        restored_ = true;
        return;
    }
    if (!platform::renameFile(saved_, archive_)) {
        const int code = errno;
        keep_ = true;
        throw platform::FileError(format(msg::CannotRestore, archive_) + " " + format(msg::KeptAs, saved_) + " " +
                                      systemErrorMessage(code),
                                  code, archive_);
    }
    restored_ = true;
    // The rename itself reaches the disk, as the engine's did.
    platform::syncFolder(platform::extractFilePath(archive_));
}

} // namespace qvn::zip
