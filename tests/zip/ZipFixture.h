#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Small ZIP archives made byte by byte, for the directory reader's cases.
namespace qvn::test {

struct FixtureEntry {
    FixtureEntry(std::string name_, std::string data_, std::uint16_t flags_ = 0, std::string extra_ = {},
                 std::string comment_ = {})
        : name(std::move(name_)), data(std::move(data_)), flags(flags_), extra(std::move(extra_)),
          comment(std::move(comment_))
    {
    }

    std::string name;
    std::string data;
    std::uint16_t flags = 0;
    std::string extra;
    std::string comment;
};

struct FixtureArchive {
    FixtureArchive(std::vector<FixtureEntry> entries_, std::string prefix_ = {}, std::string comment_ = {},
                   std::uint16_t thisDisk_ = 0, std::uint16_t centralDirDisk_ = 0)
        : entries(std::move(entries_)), prefix(std::move(prefix_)), comment(std::move(comment_)),
          thisDisk(thisDisk_), centralDirDisk(centralDirDisk_)
    {
    }

    std::vector<FixtureEntry> entries;
    std::string prefix;  // bytes ahead of the archive; stored offsets ignore them
    std::string comment; // the archive comment
    std::uint16_t thisDisk = 0;
    std::uint16_t centralDirDisk = 0;
    std::optional<std::uint16_t> totalEntries;  // stored instead of the true count
    std::optional<std::uint32_t> centralDirSize; // stored instead of the true size
    std::optional<std::uint32_t> centralDirOffset; // stored instead of the true offset

    // The whole file: prefix, local entries, central directory, end record.
    std::string bytes() const;
    // The central directory alone, and the end record with the comment.
    std::string centralDirectory() const;
    std::string endRecord(std::uint32_t directoryOffset) const;
};

// Little-endian fields appended to a byte string.
void put16(std::string& out, std::uint32_t value);
void put32(std::string& out, std::uint32_t value);

} // namespace qvn::test
