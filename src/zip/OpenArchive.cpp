#include <cerrno>
#include <string>

#include "zipformat/ZipFormat.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "zip/Checked.h"
#include "zip/DirectoryReader.h"
#include "zip/Format.h"
#include "zip/Messages.h"
#include "zip/SpanDisk.h"
#include "zip/TZip.h"
#include "zip/ZipException.h"

namespace qvn::zip {

namespace {

// The drive whose volume must answer before the archive is touched; a name
// without a drive part lies on the current directory's drive.
std::string driveOf(const std::string& fileName)
{
    std::string drive = platform::extractFileDrive(fileName);
    return drive.empty() ? platform::extractFileDrive(platform::getCurrentDir()) : drive;
}

// Writes the 22 bytes of an empty archive to a new file; false when another
// run made the file first.
bool createEmptyArchive(const std::string& fileName)
{
    try {
        platform::File file = platform::File::open(fileName, platform::Access::Write, platform::Share::Exclusive,
                                                   platform::Disposition::CreateNew);
        const std::string bytes = zipformat::encodeEndRecord(zipformat::EndRecord{});
        file.write(bytes.data(), bytes.size());
        file.close();
        return true;
    } catch (const platform::FileError& error) {
        if (error.systemCode() == EEXIST)
            return false;
        throw ZipException(format(msg::CannotCreate, fileName), error.systemCode(), fileName);
    } catch (const std::exception&) {
        throw ZipException(format(msg::CannotCreate, fileName), 0, fileName);
    }
}

[[noreturn]] void notAZipFile(const std::string& fileName)
{
    throw ZipException(format(msg::NotAZipFile, fileName), 0, fileName);
}

} // namespace

void TZip::OpenZipFile(const std::string& fileName)
{
    Password_.clear();
    EOCH = TEOCHInfo{};
    EOCH.Position = -1;
    EOCH.Signature = EndOfCentralDirSignature;
    ClearFileInfos();
    ZipFileName = fileName;
    createdArchive_ = false;
    if (!fileName.empty()) {
        std::string label;
        if (!GetVolumeLabel(driveOf(fileName), label))
            throw ZipException(msg::CannotAccessDrive, 0, fileName);
        createIfMissing();
        ReadDirectory();
    }
    raiseContentsChanged();
}

void TZip::createIfMissing()
{
    if (!platform::fileExists(ZipFileName) && createEmptyArchive(ZipFileName))
        createdArchive_ = true;
}

void TZip::ReadDirectory()
{
    ClearFileInfos();
    if (ZipFileName.empty())
        return;

    platform::File file = openArchiveForReading(ZipFileName);
    if (file.size() > static_cast<std::int64_t>(zipformat::MaxValue))
        throw ZipException(format(msg::ArchiveTooLarge, ZipFileName), 0, ZipFileName);
    std::int32_t position = FindCentralDirEnd(file);
    while (position == -1) {
        // Without an end record this may be an early disk of a multi-disk
        // archive: ask for the last one, which holds the record.
        file.close();
        const std::int32_t disk = GetSpanDiskNumber(ZipFileName);
        if (disk == 0)
            notAZipFile(ZipFileName);
        if (!askForDisk(ui_, msg::InsertLastDisk, disk))
            return;
        file = openArchiveForReading(ZipFileName);
        position = FindCentralDirEnd(file);
    }

    EOCH.Position = position;
    std::string record(TEOCHInfo::RecordSize, '\0');
    if (file.read(record.data(), record.size()) != record.size())
        notAZipFile(ZipFileName);
    EOCH.setRecord(zipformat::decodeEndRecord(record));
    if (EOCH.ThisDiskNumber > zipformat::MaxDiskNumber || EOCH.CentralDirDisk > zipformat::MaxDiskNumber)
        notAZipFile(ZipFileName);

    EOCH.Comment.resize(EOCH.CommentLength);
    if (file.read(EOCH.Comment.data(), EOCH.CommentLength) != EOCH.CommentLength)
        EOCH.Comment.clear();

    const zipformat::ArchiveEnd end = ReadArchiveEnd(*this, file);
    if (end.totalEntries == 0)
        return;
    if (EOCH.CentralDirDisk != EOCH.ThisDiskNumber) {
        // The open file belongs to the disk that leaves the drive (and while
        // it is open, Windows lets nobody write that disk's file).
        file.close();
        // The end record counts disks from 0, the labels from 1.
        if (!RequestSpanDisk(ui_, ZipFileName, checkedAdd(EOCH.CentralDirDisk, 1)))
            return;
        // The directory starts on the disk now in the drive.
        file = openArchiveForReading(ZipFileName);
    }
    if (!ReadCentralDirectory(*this, file, end)) {
        ClearFileInfos();
        throw ZipException(msg::ErrorReadingCentralHeader, 0, ZipFileName);
    }
}

} // namespace qvn::zip
