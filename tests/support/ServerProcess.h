#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace qvn::test {

// A real server started for a test: a program that binds a free port of
// 127.0.0.1 and prints the port number as its first line of output. Stopped
// when the object goes.
class ServerProcess {
public:
    explicit ServerProcess(std::vector<std::string> arguments);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    std::uint16_t port() const { return port_; }

private:
    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
};

// The folder of the test support files (server scripts).
std::string testSupportDir();

} // namespace qvn::test
