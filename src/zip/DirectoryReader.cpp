#include "zip/DirectoryReader.h"

#include <optional>
#include <string>

#include "zipformat/ZipFormat.h"
#include "zip/Checked.h"
#include "zip/Format.h"
#include "zip/Messages.h"
#include "zip/PathUtils.h"
#include "zip/SpanDisk.h"
#include "zip/TZip.h"
#include "zip/ZipException.h"

namespace qvn::zip {

namespace {

// The open archive file as the record reader's source of bytes, from where
// it stands on.
class FileSource final : public zipformat::BlockSource {
public:
    explicit FileSource(platform::File& file) : file_(file) {}

private:
    std::size_t readBlock(char* buffer, std::size_t size) override { return file_.read(buffer, size); }

    platform::File& file_;
};

// The record reader's reads of the open archive file: up to `size` bytes at
// a position, fewer at its end.
zipformat::ReadAt readerOf(platform::File& file)
{
    return [&file](std::int64_t position, std::size_t size) {
        std::string bytes(size, '\0');
        file.seek(position);
        bytes.resize(file.read(bytes.data(), size));
        return bytes;
    };
}

// The first byte of the central directory: on one disk counted back from the
// end record, so that data ahead of the archive does not matter; on several
// disks the stored offset. -1 when it lies before the start of the file.
std::int32_t directoryStart(const zipformat::ArchiveEnd& end)
{
    if (end.thisDisk != 0)
        return static_cast<std::int32_t>(end.centralDirOffset);
    const std::optional<std::int64_t> start = zipformat::centralDirectoryStart(end);
    return start ? static_cast<std::int32_t>(*start) : -1;
}

[[noreturn]] void tooLarge(const std::string& fileName)
{
    throw ZipException(format(msg::ArchiveTooLarge, fileName), 0, fileName);
}

} // namespace

platform::File openArchiveForReading(const std::string& fileName)
{
    return platform::File::open(fileName, platform::Access::Read, platform::Share::DenyWrite);
}

zipformat::ArchiveEnd ReadArchiveEnd(const TZip& zip, platform::File& file)
{
    zipformat::ArchiveEnd end;
    switch (zipformat::readArchiveEnd(zip.EOCH.record(), zip.EOCH.Position, readerOf(file), end)) {
    case zipformat::Zip64Read::Fits:
        return end;
    case zipformat::Zip64Read::TooLarge:
        tooLarge(zip.ZipFileName);
    case zipformat::Zip64Read::Damaged:
        break;
    }
    throw ZipException(msg::ErrorReadingCentralHeader, 0, zip.ZipFileName);
}

std::int32_t FindCentralDirEnd(platform::File& file)
{
    const std::optional<std::int64_t> position = zipformat::locateEndRecord(toInt32(file.size()), readerOf(file));
    if (!position)
        return -1;
    file.seek(*position);
    return static_cast<std::int32_t>(*position);
}

bool ReadCentralDirectory(TZip& zip, platform::File& file, const zipformat::ArchiveEnd& end)
{
    const std::int32_t start = directoryStart(end);
    if (start < 0)
        return false;
    file.seek(start);

    std::optional<FileSource> source(std::in_place, file);
    for (std::uint64_t read = 0; read < end.totalEntries;) {
        zipformat::CentralEntry entry;
        const zipformat::EntryRead outcome = zipformat::readCentralEntry(*source, entry);
        if (outcome == zipformat::EntryRead::TooLarge)
            tooLarge(zip.ZipFileName);
        if (outcome == zipformat::EntryRead::HeaderCutShort && end.thisDisk != 0) {
            // On a multi-disk archive the directory goes on at the start of
            // the next disk.
            const std::int32_t disk = GetSpanDiskNumber(zip.ZipFileName);
            if (disk == 0 || static_cast<std::uint32_t>(disk) > end.thisDisk)
                return false;
            file.close();
            if (!RequestSpanDisk(zip.Ui(), zip.ZipFileName, checkedAdd(disk, 1)))
                return false;
            file = openArchiveForReading(zip.ZipFileName);
            source.emplace(file);
            continue;
        }
        if (outcome != zipformat::EntryRead::Done)
            return false;

        TFileInfo& info = zip.FileInfos.emplace_back();
        info.setHeader(entry.header);
        info.FileName = SlashesToBackslashes(entry.name);
        info.ExtraField = std::move(entry.extra);
        info.FileComment = std::move(entry.comment);
        ++read;
    }
    return true;
}

} // namespace qvn::zip
