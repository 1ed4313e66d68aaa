#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Destination.h"
#include "TempFile.h"
#include "ZipRecords.h"

namespace qvn::engines {

// A member chosen for extraction and where it goes.
struct ExtractItem {
    const EntryInfo* entry = nullptr;
    std::vector<std::string> parts; // folders below the destination, then the file name
    bool directory = false;
};

enum class Outcome { Done, Damaged, NeedPassword, CannotRead, CannotWrite, Stopped };

// A member written (and closed) under a temporary name, not yet in place:
// in its own folder when that exists, else in the destination folder, so that
// no folder is made for a file that may never be placed.
struct Extracted {
    Outcome outcome = Outcome::Done;
    int systemCode = 0;
    std::string reason;
    std::int64_t written = 0; // bytes in the temporary file
    std::shared_ptr<const Fd> folder; // the member's folder; nullptr while it does not exist
    std::optional<TempFile> temp;
};

// Where to read from and what to check: shared by every extraction of a run.
struct ExtractSource {
    int archiveFd = -1;
    std::int64_t dataLimit = 0; // entries' data ends before the central directory
    bool verifyCrc = true;
};

// Reads, decrypts and inflates one member into a temporary file in its
// folder under the destination, checking its size as the data flows and its
// CRC at the end. Without a destination the member is only checked and its
// data dropped. progress grows by the bytes decoded; stop is watched.
Extracted extractEntry(const ExtractSource& source, const ExtractItem& item, const Destination* destination,
                       const std::optional<std::string>& password, std::atomic<std::int64_t>& progress,
                       const std::atomic<bool>& stop);

// The compression method of a member's data (the one under WinZip AES), or
// nullopt when the member's encryption is one this engine cannot read.
std::optional<std::uint16_t> dataMethodOf(const EntryInfo& entry);

// True when the password opens the member's encryption header.
bool passwordOpens(const ExtractSource& source, const EntryInfo& entry, const std::string& password);

} // namespace qvn::engines
