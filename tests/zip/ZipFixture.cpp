/*
 * Builds ZIP archives as byte strings, field by field in the order the format lays down. Each
 * local entry is a header followed by name and data, the central directory repeats those values
 * with the entry's offset, and the end record locates the directory. The pieces are computed
 * afresh from the entries on each call, so they agree unless an optional override replaces a
 * value.
 */
#include "zip/ZipFixture.h"

namespace qvn::test {

// Keeps the low 16 bits only, low byte first: 0x1234 becomes 34 12. Higher bits are dropped
// silently.
void put16(std::string& out, std::uint32_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& out, std::uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

namespace {

std::uint32_t sizeOf(const std::string& text)
{
    return static_cast<std::uint32_t>(text.size());
}

std::uint32_t crc32Of(const std::string& data)
{
    std::uint32_t crc = 0xFFFFFFFFU;
    for (const char c : data) {
        // Without the cast a negative char would be sign-extended and flip the upper 24 bits too.
        crc ^= static_cast<unsigned char>(c);
        // 0U - (crc & 1U) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320U & (0U - (crc & 1U)));
    }
    return ~crc;
}

std::string localEntry(const FixtureEntry& entry)
{
    std::string out;
    put32(out, 0x04034B50);
    put16(out, 20);
    put16(out, entry.flags);
    put16(out, 0); // stored
    put16(out, 0);
    put16(out, 0x21);
    put32(out, crc32Of(entry.data));
    // The data is stored uncompressed, so the compressed and the plain size are equal.
    put32(out, sizeOf(entry.data));
    put32(out, sizeOf(entry.data));
    put16(out, sizeOf(entry.name));
    put16(out, 0);
    return out + entry.name + entry.data;
}

} // namespace

std::string FixtureArchive::centralDirectory() const
{
    std::string out;
    std::uint32_t offset = 0;
    for (const FixtureEntry& entry : entries) {
        put32(out, 0x02014B50);
        put16(out, 0x031E);
        put16(out, 20);
        put16(out, entry.flags);
        put16(out, 0);
        put16(out, 0);
        put16(out, 0x21);
        put32(out, crc32Of(entry.data));
        put32(out, sizeOf(entry.data));
        put32(out, sizeOf(entry.data));
        put16(out, sizeOf(entry.name));
        put16(out, sizeOf(entry.extra));
        put16(out, sizeOf(entry.comment));
        put16(out, 0);
        put16(out, 0);
        put32(out, 0x81A40000);
        put32(out, offset);
        out += entry.name + entry.extra + entry.comment;
        // The next entry starts after this whole local entry: "one.txt" with "first" takes 30 + 7
        // + 5 = 42 bytes.
        offset += sizeOf(localEntry(entry));
    }
    return out;
}

std::string FixtureArchive::endRecord(std::uint32_t directoryOffset) const
{
    const auto count = static_cast<std::uint16_t>(entries.size());
    std::string out;
    put32(out, 0x06054B50);
    put16(out, thisDisk);
    put16(out, centralDirDisk);
    // The count goes in twice, for this disk and for the whole archive.
    put16(out, totalEntries.value_or(count));
    put16(out, totalEntries.value_or(count));
    put32(out, centralDirSize.value_or(sizeOf(centralDirectory())));
    put32(out, directoryOffset);
    put16(out, sizeOf(comment));
    return out + comment;
}

std::string FixtureArchive::bytes() const
{
    std::string locals;
    for (const FixtureEntry& entry : entries)
        locals += localEntry(entry);
    return prefix + locals + centralDirectory() + endRecord(centralDirOffset.value_or(sizeOf(locals)));
}

} // namespace qvn::test
