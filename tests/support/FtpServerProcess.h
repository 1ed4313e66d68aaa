#pragma once

#include <cstdint>
#include <string>

#include "support/ServerProcess.h"

namespace qvn::test {

// The real FTP servers the tests run: pyftpdlib (under the system's Python),
// and vsftpd, proftpd (with its digest module: HASH and the X-commands) and
// pure-ftpd (storing uploads atomically), which ftp_server.py starts with a
// configuration of their own.
enum class FtpServerKind { Pyftpdlib, Vsftpd, Proftpd, PureFtpd };

const char* nameOf(FtpServerKind kind);

// A real FTP server serving one account on a free port of 127.0.0.1, started
// for a test and stopped when the object goes.
class FtpServerProcess {
public:
    struct Options {
        std::string root; // host folder the account sees as "/"
        std::string user = "qvn";
        std::string password = "s3cret";
        std::string certFile; // with a certificate: explicit FTPS required (pyftpdlib)
        std::string keyFile;
        FtpServerKind kind = FtpServerKind::Pyftpdlib;
    };

    explicit FtpServerProcess(const Options& options);

    std::uint16_t port() const { return server_.port(); }
    // The user to log in as: vsftpd serves its anonymous account.
    const std::string& user() const { return user_; }

    // Why a kind of server cannot run here (the system daemons need root and
    // Linux); empty when it can.
    static std::string unavailable(FtpServerKind kind);

private:
    std::string user_;
    ServerProcess server_;
};

} // namespace qvn::test
