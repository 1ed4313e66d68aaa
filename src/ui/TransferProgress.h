#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace qvn::ui {

// Where a network transfer stands.
struct TransferStatus {
    std::string phase;    // "Connecting to host:port", "Logging in", "Listing", "file 3 of 12"
    std::string fileName; // the file moving now; empty between files
    std::int64_t bytesDone = 0;
    std::optional<std::int64_t> totalBytes; // when the server told the size
};

// The small progress box of a network transfer: the phase, the file, its
// size, the bytes done and the rate, and a way out. It lives while the
// transfer runs; the user cannot start anything else meanwhile, but the
// windows keep repainting.
class TransferProgress {
public:
    virtual ~TransferProgress() = default;
    // Called at least every 100 ms while the transfer waits or streams.
    virtual void update(const TransferStatus& status) = 0;
    // Whether the user asked to stop: the box's Cancel, Ctrl-C on a terminal,
    // the main window closed.
    virtual bool cancelRequested() const = 0;
};

// Bytes per second since a start, for the progress texts.
class TransferRate {
public:
    TransferRate() : start_(std::chrono::steady_clock::now()) {}
    double bytesPerSecond(std::int64_t bytesDone) const
    {
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
        return elapsed.count() > 0 ? static_cast<double>(bytesDone) / elapsed.count() : 0.0;
    }

private:
    std::chrono::steady_clock::time_point start_;
};

// The file's line: "report.pdf  1.5 MiB of 3.0 MiB (50%)  12.3 MiB/s", or
// "report.pdf  1.5 MiB  12.3 MiB/s" when the size is unknown; empty between
// files.
std::string describeTransfer(const TransferStatus& status, double bytesPerSecond);

} // namespace qvn::ui
