#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace qvn::test {

// A real server started for a test: a program that binds free ports of
// 127.0.0.1 and prints the port numbers as its first line of output. Stopped
// when the object goes.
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
    pid_t pid_ = -1;
    std::vector<std::uint16_t> ports_;
};

// The folder of the test support files (server scripts).
std::string testSupportDir();

} // namespace qvn::test
