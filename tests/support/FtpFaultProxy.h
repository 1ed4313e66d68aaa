#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "support/ChildProcess.h"

namespace qvn::test {

// The fault proxy (ftp_fault_proxy.py) in front of a server on loopback: it
// cuts, stalls or rewrites the traffic as its faults say ("cut-data,RETR,b.bin,
// 3000"; the script lists them) and reports what passes, so a test can wait
// for the moment it wants ("command DELE a.bin", "held RETR b.bin").
class FtpFaultProxy {
public:
    FtpFaultProxy(std::uint16_t serverPort, const std::vector<std::string>& faults);

    std::uint16_t port() const { return port_; }
    // Waits for an event line that starts with the text.
    bool waitFor(const std::string& event, std::chrono::milliseconds timeout = std::chrono::seconds(60));

private:
    ChildProcess process_;
    std::uint16_t port_ = 0;
};

} // namespace qvn::test
