/*
 * Scans the data for record signatures, then lets a generator seeded by the caller pick one hit,
 * one field of it and a new value, which is written in place. The record table drives both the
 * scan and the pick, so a field added there is mutated without other changes. Without a hit, or in
 * byte mode, libFuzzer's own mutation does the work instead.
 */
#include "ZipFieldMutator.h"

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace qvn::fuzz {

namespace {

// A field of a record: its offset from the signature and its width.
struct Field {
    std::size_t at;
    std::size_t width;
};

// The fields worth mutating in each record kind, by signature.
struct Record {
    std::uint32_t signature;
    std::size_t size;
    std::vector<Field> fields;
};

const std::vector<Record>& records()
{
    static const std::vector<Record> all = {
        // local header: flags, method, CRC, sizes, name and extra lengths
        {0x04034B50, 30, {{6, 2}, {8, 2}, {14, 4}, {18, 4}, {22, 4}, {26, 2}, {28, 2}}},
        // central header: made by, flags, method, CRC, sizes, lengths, disk,
        // external attributes, local header offset
        {0x02014B50,
         46,
         {{4, 2}, {8, 2}, {10, 2}, {16, 4}, {20, 4}, {24, 4}, {28, 2}, {30, 2}, {32, 2}, {34, 2}, {38, 4}, {42, 4}}},
        // end record: disks, counts, directory size and offset, comment length
        {0x06054B50, 22, {{4, 2}, {6, 2}, {8, 2}, {10, 2}, {12, 4}, {16, 4}, {20, 2}}},
    };
    return all;
}

// Puts the lowest byte first, so the bytes 50 4B 03 04 read as 0x04034B50 on a host of any byte
// order.
std::uint32_t readField(const std::uint8_t* at, std::size_t width)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i)
        value |= static_cast<std::uint32_t>(at[i]) << (8 * i);
    return value;
}

void writeField(std::uint8_t* at, std::size_t width, std::uint32_t value)
{
    for (std::size_t i = 0; i < width; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t breakingValue(std::uint32_t old, std::size_t width, std::mt19937& random)
{
    // Fields are 2 or 4 bytes wide; another width in the table would need its own mask here.
    const std::uint32_t all = width == 2 ? 0xFFFFu : 0xFFFFFFFFu;
    const auto draw = [&random] { return static_cast<std::uint32_t>(random()); };
    switch (draw() % 6) {
    case 0:
        return 0;
    case 1:
        return all;
    case 2:
        return old ^ (1u << (draw() % (8 * width)));
    case 3:
        // Adds 1 to 16 and wraps inside the field: 0xFFFF plus 1 becomes 0 in two bytes.
        return (old + 1 + draw() % 16) & all;
    case 4:
        return (old - 1 - draw() % 16) & all;
    default:
        return draw() & all;
    }
}

} // namespace

std::size_t mutateZipFields(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned seed)
{
    struct Found {
        std::size_t offset;
        // Points into the static table, which outlives the call.
        const Record* record;
    };
    std::vector<Found> found;
    // Written as a sum because size - 4 would wrap around for data shorter than four bytes. A hit
    // also needs the record's whole fixed part inside the data, which keeps the later field write
    // in bounds.
    for (std::size_t at = 0; at + 4 <= size; ++at) {
        const std::uint32_t signature = readField(data + at, 4);
        for (const Record& record : records())
            if (signature == record.signature && at + record.size <= size)
                found.push_back({at, &record});
    }
    if (found.empty())
        return LLVMFuzzerMutate(data, size, maxSize);
    std::mt19937 random(seed);
    const Found& target = found[random() % found.size()];
    const Field& field = target.record->fields[random() % target.record->fields.size()];
    std::uint8_t* at = data + target.offset + field.at;
    writeField(at, field.width, breakingValue(readField(at, field.width), field.width, random));
    return size;
}

std::size_t mutateByMode(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned seed)
{
    const char* mode = std::getenv("QVN_FUZZ_MUTATE");
    const bool fields = mode != nullptr && std::strcmp(mode, "fields") == 0;
    const bool bytes = mode != nullptr && std::strcmp(mode, "bytes") == 0;
    // An unset or unknown mode mixes by the seed's lowest bit, which the halving then drops: seed
    // 6 mutates fields with seed 3, seed 7 goes to libFuzzer.
    if (fields || (!bytes && seed % 2 == 0))
        return mutateZipFields(data, size, maxSize, seed / 2);
    return LLVMFuzzerMutate(data, size, maxSize);
}

} // namespace qvn::fuzz
