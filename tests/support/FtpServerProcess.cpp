/*
 * Builds the command line for the server script from the options and leaves running it to
 * ServerProcess. A test should ask unavailable first, since kinds other than pyftpdlib depend on
 * the platform and the user.
 */
#include "support/FtpServerProcess.h"

#include <vector>

#if !defined(_WIN32)
#include <unistd.h>
#endif

#include "support/PeerScripts.h"

namespace qvn::test {

namespace {

std::vector<std::string> serverArguments(const FtpServerProcess::Options& options)
{
    std::vector<std::string> arguments = {"/usr/bin/python3", testSupportDir() + "/ftp_server.py",
                                          "--kind", nameOf(options.kind),
                                          "--root", peerPath(options.root),
                                          "--user", options.user,
                                          "--password", options.password};
    // An empty certFile means a server without TLS; otherwise both paths are passed, so keyFile
    // must be set too.
    if (!options.certFile.empty())
        arguments.insert(arguments.end(), {"--certfile", options.certFile, "--keyfile", options.keyFile});
    return arguments;
}

} // namespace

const char* nameOf(FtpServerKind kind)
{
    switch (kind) {
    case FtpServerKind::Pyftpdlib:
        return "pyftpdlib";
    case FtpServerKind::Vsftpd:
        return "vsftpd";
    case FtpServerKind::Proftpd:
        return "proftpd";
    case FtpServerKind::PureFtpd:
        return "pure-ftpd";
    }
    // Reached only by a value outside the enumeration.
    return "?";
}

// For vsftpd only the name reported by user() changes; the script still receives options.user.
FtpServerProcess::FtpServerProcess(const Options& options)
    : user_(options.kind == FtpServerKind::Vsftpd ? "anonymous" : options.user), server_(serverArguments(options))
{
}

std::string FtpServerProcess::unavailable(FtpServerKind kind)
{
    // An empty text means the server can run.
    if (kind == FtpServerKind::Pyftpdlib)
        return {};
#if defined(_WIN32)
    return std::string(nameOf(kind)) + " runs in the Linux tests only";
#else
    return ::geteuid() == 0 ? std::string() : std::string(nameOf(kind)) + " runs as root only";
#endif
}

} // namespace qvn::test
