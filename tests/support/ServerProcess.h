#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvn::test {

// A real server started for a test: a host program that binds free ports of
// 127.0.0.1 and prints the port numbers as its first line of output. Stopped
// when the object goes. Paths among the arguments are peer paths
// (PeerScripts.h): a Windows build under Wine starts the Unix program.
class ServerProcess {
public:
    explicit ServerProcess(std::vector<std::string> arguments);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    std::uint16_t port() const { return ports_.front(); }
    // Every port of the first line, in order.
    const std::vector<std::uint16_t>& ports() const { return ports_; }

private:
    long pid_ = -1; // the host's process id
    std::vector<std::uint16_t> ports_;
};

// The folder of the test support files (server scripts).
std::string testSupportDir();

} // namespace qvn::test
