#include "support/FtpServerProcess.h"

#include <vector>

#include "support/PeerScripts.h"

namespace qvn::test {

namespace {

std::vector<std::string> serverArguments(const FtpServerProcess::Options& options)
{
    std::vector<std::string> arguments = {"/usr/bin/python3", testSupportDir() + "/ftp_server.py",
                                          "--root", peerPath(options.root),
                                          "--user", options.user,
                                          "--password", options.password};
    if (!options.certFile.empty())
        arguments.insert(arguments.end(), {"--certfile", options.certFile, "--keyfile", options.keyFile});
    return arguments;
}

} // namespace

FtpServerProcess::FtpServerProcess(const Options& options) : server_(serverArguments(options))
{
}

} // namespace qvn::test
