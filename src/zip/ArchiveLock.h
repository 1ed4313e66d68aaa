#pragma once

#include <chrono>
#include <optional>

#include "platform/LockFile.h"

namespace qvn::zip {

class TZip;

// What keeps two adds to one archive apart (two windows, a backup and a
// script): an add holds the archive's lock file from before it reads the
// archive's directory until the archive is in place, or put back. Extracts
// and tests take no lock. A lock file that a killed add left behind is taken
// over.
class ArchiveLock {
public:
    // Waits up to `wait` while another run holds the lock, letting the UI
    // handle its messages. Raises ZipException "archive in use by another
    // run" when the lock does not come, and when the archive's folder takes
    // no lock file; nothing is touched then.
    ArchiveLock(TZip& zip, std::chrono::milliseconds wait);

private:
    std::optional<platform::LockFile> lock_;
};

} // namespace qvn::zip
