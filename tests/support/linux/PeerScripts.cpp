/*
 * Runs a command through popen() with its error output merged in, and passes paths on unchanged
 * because the shell uses the same path form as the tests.
 */
#include "support/PeerScripts.h"

#include <array>
#include <cstdio>
#include <stdexcept>
#include <sys/wait.h>

namespace qvn::test {

int shell(const std::string& command, std::string* output)
{
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        throw std::runtime_error("cannot run " + command);
    std::array<char, 4096> buffer{};
    std::string text;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        text.append(buffer.data(), n);
    // The output is read to its end before pclose() waits, so the command cannot block on a full
    // pipe.
    int status = ::pclose(pipe);
    if (output)
        *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string peerPath(const std::string& hostPath)
{
    return hostPath;
}

} // namespace qvn::test
