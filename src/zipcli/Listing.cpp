/*
 * Prints an archive's directory as text, either in a short or in a verbose layout. writeListing
 * prints the heading, then has entryLine format each entry from its directory record, and adds up
 * the sizes as it goes for the closing line. The helpers turn one field or a few into the text of
 * one column, so a column's width in entryLine has to agree with the heading in writeListing.
 * Nothing here opens or changes the archive.
 */
#include "zipcli/Listing.h"

#include <cstdio>
#include <ostream>
#include <string>

#include "zipformat/DosTime.h"
#include "zip/TZip.h"

namespace qvn::zipcli {

namespace {

constexpr std::uint16_t AesMethod = 99;
constexpr std::uint16_t StrongEncryptionFlag = 0x40;
constexpr std::uint16_t MadeOnUnix = 3;

// A method without a name here still shows its number, so 12 becomes "m12".
std::string methodName(std::uint16_t method)
{
    switch (method) {
    case 0:
        return "Stored";
    case 8:
        return "Deflate";
    case AesMethod:
        return "AES";
    default:
        return "m" + std::to_string(method);
    }
}

// The order of the tests matters: an AES entry is named by its method before the flag is looked
// at, and "ZipCrypto" is what remains for an encrypted entry with neither mark.
std::string encryptionName(const zip::TFileInfo& info)
{
    if (!info.Encrypted)
        return "-";
    if (info.CompressionMethod == AesMethod)
        return "AES";
    return (info.Flags & StrongEncryptionFlag) != 0 ? "strong" : "ZipCrypto";
}

// The DOS date and time as stored: "2024-03-01 17:05".
std::string dateAndTime(const zip::TFileInfo& info)
{
    const zipformat::DosDateTime stored = zipformat::decodeDosDateTime(info.LastModDate, info.LastModTime);
    char text[24];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u", stored.year, stored.month, stored.day, stored.hour,
                  stored.minute);
    return text;
}

// Unix permissions ("drwxr-xr-x") when the entry was made on Unix and
// carries them, else the DOS attributes ("d-h-a": folder, read-only, hidden,
// system, archive).
std::string attributes(const zip::TFileInfo& info)
{
    // The upper 16 bits hold the Unix mode, the low byte the DOS attributes.
    const std::uint32_t mode = info.ExternalAttributes >> 16;
    if ((info.VersionMadeBy >> 8) == MadeOnUnix && mode != 0) {
        const std::uint32_t type = mode & 0170000U;
        std::string text(1, type == 0040000U ? 'd' : type == 0120000U ? 'l' : '-');
        // Bit 8 is the owner's read permission and takes letters[0]; mode 0100644 gives
        // "-rw-r--r--".
        const char* letters = "rwxrwxrwx";
        for (int bit = 8; bit >= 0; --bit)
            text += (mode >> bit) & 1U ? letters[8 - bit] : '-';
        return text;
    }
    // The value 0x21 gives "-r--a".
    const std::uint32_t dos = info.ExternalAttributes;
    std::string text;
    text += dos & 0x10 ? 'd' : '-';
    text += dos & 0x01 ? 'r' : '-';
    text += dos & 0x02 ? 'h' : '-';
    text += dos & 0x04 ? 's' : '-';
    text += dos & 0x20 ? 'a' : '-';
    return text;
}

// The percentage saved, cut toward zero: 1000 bytes packed into 400 give 60%. The signed
// arithmetic lets an entry that grew show a negative figure, 10 bytes into 12 giving -20%. The
// test for zero avoids a division by zero.
std::string ratio(std::uint64_t size, std::uint64_t compressed)
{
    if (size == 0)
        return "0%";
    const long long saved = (static_cast<long long>(size) - static_cast<long long>(compressed)) * 100 /
                            static_cast<long long>(size);
    return std::to_string(saved) + "%";
}

std::string entryLine(const zip::TFileInfo& info, bool verbose)
{
    char line[160];
    if (verbose)
        std::snprintf(line, sizeof line, "%10u %10u %5s  %-7s  %s  %-10s  %-9s  %08x  ", info.UncompressedSize,
                      info.CompressedSize, ratio(info.UncompressedSize, info.CompressedSize).c_str(),
                      methodName(info.CompressionMethod).c_str(), dateAndTime(info).c_str(),
                      attributes(info).c_str(), encryptionName(info).c_str(), info.Crc32);
    else
        std::snprintf(line, sizeof line, "%10u %10u  %-7s %c  %08x  ", info.UncompressedSize, info.CompressedSize,
                      methodName(info.CompressionMethod).c_str(), info.Encrypted ? '*' : '-', info.Crc32);
    // The name is appended outside the fixed buffer, so a long one is not cut off.
    return line + info.nameText();
}

} // namespace

void writeListing(const zip::TZip& zip, bool verbose, std::ostream& out)
{
    if (verbose)
        out << "    Length Compressed Ratio  Method   Date       Time   Attributes  Encrypted  CRC-32    Name\n";
    else
        out << "    Length Compressed  Method  Enc  CRC-32    Name\n";
    // The totals are kept in 64 bits, as many entries together can pass 4 GiB.
    std::uint64_t size = 0;
    std::uint64_t compressed = 0;
    for (const zip::TFileInfo& info : zip.FileInfos) {
        out << entryLine(info, verbose) << '\n';
        if (verbose && !info.FileComment.empty())
            out << "    comment: " << info.FileComment << '\n';
        size += info.UncompressedSize;
        compressed += info.CompressedSize;
    }
    out << zip.FileInfos.size() << " entries, " << size << " bytes (" << compressed << " compressed";
    // The ratio comes from the totals and is no average of the entries' ratios.
    if (verbose)
        out << ", " << ratio(size, compressed) << " saved";
    out << ")\n";
    if (verbose && !zip.EOCH.Comment.empty())
        out << "archive comment: " << zip.EOCH.Comment << '\n';
}

} // namespace qvn::zipcli
