#include "zip/DirectoryReader.h"

#include <algorithm>
#include <array>
#include <vector>

#include "zip/ByteOrder.h"
#include "zip/Checked.h"
#include "zip/PathUtils.h"
#include "zip/SpanDisk.h"
#include "zip/TZip.h"

namespace qvn::zip {

namespace {

constexpr std::int32_t RecordSize = static_cast<std::int32_t>(TEOCHInfo::RecordSize);
constexpr std::int32_t MaxEndRecordWindow = 65535;

template <std::size_t Size>
bool readFully(platform::File& file, std::array<std::uint8_t, Size>& bytes)
{
    return file.read(bytes.data(), Size) == Size;
}

// Reads a text of the given stored length; false when the file ends first.
bool readText(platform::File& file, std::uint16_t length, std::string& text)
{
    text.resize(length);
    return file.read(text.data(), length) == length;
}

bool hasSignature(const std::uint8_t* at, std::uint32_t signature)
{
    return readLe32(at) == signature;
}

// The first byte of the central directory: on one disk counted back from the
// end record, so that data ahead of the archive does not matter; on several
// disks the stored offset.
std::int32_t centralDirectoryStart(const TEOCHInfo& eoch)
{
    if (eoch.ThisDiskNumber == 0)
        return checkedSub(eoch.Position, toInt32(eoch.CentralDirSize));
    return toInt32(eoch.CentralDirOffset);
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

    const std::int32_t last = size - RecordSize;
    std::array<std::uint8_t, TEOCHInfo::RecordSize> tail{};
    file.seek(last);
    if (!readFully(file, tail))
        return -1;
    if (hasSignature(tail.data(), EndOfCentralDirSignature)) {
        file.seek(last);
        return last;
    }

    const std::int32_t window = std::min(size, MaxEndRecordWindow);
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(window));
    file.seek(size - window);
    if (file.read(buffer.data(), buffer.size()) != buffer.size())
        return -1;
    for (std::int32_t p = window - RecordSize; p >= 0; --p) {
        if (hasSignature(buffer.data() + p, EndOfCentralDirSignature)) {
            const std::int32_t position = size - window + p;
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

    for (std::uint32_t read = 0; read < eoch.TotalEntries;) {
        TFileInfo::HeaderBytes header{};
        if (!readFully(file, header)) {
            // On a multi-disk archive the directory goes on at the start of
            // the next disk.
            if (eoch.ThisDiskNumber == 0)
                return false;
            const std::int32_t disk = GetSpanDiskNumber(zip.ZipFileName);
            if (disk == 0 || disk > eoch.ThisDiskNumber)
                return false;
            file.close();
            if (!RequestSpanDisk(zip.Ui(), zip.ZipFileName, checkedAdd(disk, 1)))
                return false;
            file = openArchiveForReading(zip.ZipFileName);
            continue;
        }
        if (!hasSignature(header.data(), CentralFileHeaderSignature))
            return false;

        TFileInfo& info = zip.FileInfos.emplace_back();
        if (!readText(file, readLe16(header.data() + 28), info.FileName) ||
            !readText(file, readLe16(header.data() + 30), info.ExtraField) ||
            !readText(file, readLe16(header.data() + 32), info.FileComment))
            return false;
        info.FileName = SlashesToBackslashes(info.FileName);
        info.setHeader(header);
        ++read;
    }
    return true;
}

} // namespace qvn::zip
