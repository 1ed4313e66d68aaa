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

// One remote file and what became of it, when it was not simply fetched.
struct FileNote {
    std::string name;
    std::string reason;
};

// What one operation of the transfer form did, for the command's outcome,
// its summary and the exit status of the terminal modes.
struct TransferReport {
    std::size_t listed = 0;  // remote names listed for a download
    std::size_t fetched = 0; // arrived, checked, on the disk and deleted on the server
    // Did not arrive: the server keeps the only copy.
    std::vector<FileNote> failed;
    // Arrived, but stays on the server too.
    std::vector<FileNote> keptOnServer;
    // Listed names never tried (the connection was lost or cancelled).
    std::vector<std::string> notTried;
    bool cancelled = false;
    // Why the operation as a whole failed; empty when it did not.
    std::string failure;
    // Where the download folder's earlier content went.
    std::optional<std::string> keptBatch;
    // A send stored the file, but nothing could check it: why (the sent
    // file's box keeps its text and says this in its detail).
    std::string unverified;

    // Every listed file fetched, checked and deleted; nothing failed.
    bool complete() const;
    // "3 fetched, 2 failed: "a.pdf" (Permission denied.), ...; 1 kept on the
    // server: "b.pdf" (no size to verify)", each file named with its reason.
    std::string summary() const;
};

} // namespace qvn::transfer
