#include "zip/DirectoryReader.h"

#include <algorithm>
#include <string>

#include "engines/format/ZipFormat.h"
#include "zip/Checked.h"
#include "zip/PathUtils.h"
#include "zip/SpanDisk.h"
#include "zip/TZip.h"

namespace qvn::zip {

namespace {

constexpr std::int32_t RecordSize = static_cast<std::int32_t>(TEOCHInfo::RecordSize);
constexpr std::int32_t MaxEndRecordWindow = static_cast<std::int32_t>(zipformat::EndRecordWindow);

// The open archive file as the record reader's source of bytes, from where
// it stands on.
class FileSource final : public zipformat::BlockSource {
public:
    explicit FileSource(platform::File& file) : file_(file) {}

private:
    std::size_t readBlock(char* buffer, std::size_t size) override { return file_.read(buffer, size); }

    platform::File& file_;
};

// The last `size` bytes of the file, or nullopt when fewer arrive.
std::optional<std::string> readTail(platform::File& file, std::int32_t fileSize, std::int32_t size)
{
    std::string tail(static_cast<std::size_t>(size), '\0');
    file.seek(fileSize - size);
    if (file.read(tail.data(), tail.size()) != tail.size())
        return std::nullopt;
    return tail;
}

// The first byte of the central directory: on one disk counted back from the
// end record, so that data ahead of the archive does not matter; on several
// disks the stored offset. -1 when it lies before the start of the file.
std::int32_t centralDirectoryStart(const TEOCHInfo& eoch)
{
    if (eoch.ThisDiskNumber != 0)
        return toInt32(eoch.CentralDirOffset);
    // A size beyond the 32-bit integers is a range error.
    static_cast<void>(toInt32(eoch.CentralDirSize));
    const std::optional<std::int64_t> start = zipformat::centralDirectoryStart(eoch.Position, eoch.record());
    return start ? toInt32(*start) : -1;
}

} // namespace

platform::File openArchiveForReading(const std::string& fileName)
{
    return platform::File::open(fileName, platform::Access::Read, platform::Share::DenyWrite);
}

std::int32_t FindCentralDirEnd(platform::File& file)
{
    const std::int32_t size = toInt32(file.size());
    if (size < RecordSize)
        return -1;

    // An archive without a comment ends with its record: one small read.
    for (const std::int32_t window : {RecordSize, std::min(size, MaxEndRecordWindow)}) {
        const std::optional<std::string> tail = readTail(file, size, window);
        if (!tail)
            return -1;
        if (const std::optional<std::size_t> at = zipformat::findEndRecord(*tail)) {
            const std::int32_t position = size - window + static_cast<std::int32_t>(*at);
            file.seek(position);
            return position;
        }
    }
    return -1;
}

bool ReadCentralDirectory(TZip& zip, platform::File& file)
{
    const TEOCHInfo& eoch = zip.EOCH;
    const std::int32_t start = centralDirectoryStart(eoch);
    if (start < 0)
        return false;
    file.seek(start);

    std::optional<FileSource> source(std::in_place, file);
    for (std::uint32_t read = 0; read < eoch.TotalEntries;) {
        zipformat::CentralEntry entry;
        const zipformat::EntryRead outcome = zipformat::readCentralEntry(*source, entry);
        if (outcome == zipformat::EntryRead::HeaderCutShort && eoch.ThisDiskNumber != 0) {
            // On a multi-disk archive the directory goes on at the start of
            // the next disk.
            const std::int32_t disk = GetSpanDiskNumber(zip.ZipFileName);
            if (disk == 0 || disk > eoch.ThisDiskNumber)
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
