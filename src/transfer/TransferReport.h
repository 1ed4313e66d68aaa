#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/Error.h"

namespace qvn::transfer {

// The user cancelled the transfer (the progress box's Cancel, Ctrl-C, the
// main window closed). It ends the operation like a broken connection.
class TransferCancelled : public Error {
public:
    TransferCancelled() : Error("Cancelled.") {}
};

// What one operation of the transfer form did, for the command's outcome,
// its summary and the exit status of the terminal modes.
struct TransferReport {
    std::size_t listed = 0;  // remote names listed for a download
    std::size_t fetched = 0; // arrived, checked, on the disk and deleted on the server
    std::size_t failed = 0;  // did not arrive: the server keeps the only copy
    // One reason per file that arrived but stays on the server too.
    std::vector<std::string> keptOnServer;
    bool cancelled = false;
    // Why the operation as a whole failed; empty when it did not.
    std::string failure;
    // Where the download folder's earlier content went.
    std::optional<std::string> keptBatch;

    // Names listed but never tried (the connection was lost or cancelled).
    std::size_t notTried() const;
    // Every listed file fetched, checked and deleted; nothing failed.
    bool complete() const;
    // "3 fetched, 2 failed, 1 kept on the server: no size to verify".
    std::string summary() const;
};

} // namespace qvn::transfer
