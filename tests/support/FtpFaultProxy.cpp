/*
 * Runs the proxy script as a child process and talks to it through its standard output: the first
 * line is the port it listens on, the later ones are events to wait for.
 */
#include "support/FtpFaultProxy.h"

#include <stdexcept>

#include "support/ServerProcess.h"

namespace qvn::test {

namespace {

std::vector<std::string> proxyArguments(std::uint16_t serverPort, const std::vector<std::string>& faults)
{
    std::vector<std::string> arguments = {"/usr/bin/python3", testSupportDir() + "/ftp_fault_proxy.py",
                                          "--server-port", std::to_string(serverPort)};
    for (const std::string& fault : faults)
        arguments.insert(arguments.end(), {"--fault", fault});
    return arguments;
}

} // namespace

FtpFaultProxy::FtpFaultProxy(std::uint16_t serverPort, const std::vector<std::string>& faults)
    : process_(proxyArguments(serverPort, faults))
{
    // The port line must be taken before any waitFor, which would discard it as a line that does
    // not match.
    const auto line = process_.readLine();
    if (!line)
        throw std::runtime_error("the fault proxy did not start");
    port_ = static_cast<std::uint16_t>(std::stoul(*line));
}

bool FtpFaultProxy::waitFor(const std::string& event, std::chrono::milliseconds timeout)
{
    // Events passed over are gone, so wait for them in the order they occur.
    return process_.waitForLine(event, timeout);
}

} // namespace qvn::test
