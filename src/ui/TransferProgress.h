#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace qvn::ui {

// The small progress box of a network transfer: the file, the bytes done and
// the rate. It lives while the transfer runs; the user cannot start anything
// else meanwhile, but the windows keep repainting. There is no Cancel.
class TransferProgress {
public:
    virtual ~TransferProgress() = default;
    // Called at least every 100 ms while the transfer waits or streams.
    virtual void update(const std::string& fileName, std::int64_t bytesDone) = 0;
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

// "report.pdf  1.5 MiB  12.3 MiB/s"
std::string describeTransfer(const std::string& fileName, std::int64_t bytesDone, double bytesPerSecond);

} // namespace qvn::ui
