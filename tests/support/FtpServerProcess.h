#pragma once

#include <cstdint>
#include <string>

#include "support/ServerProcess.h"

namespace qvn::test {

// A real FTP server (pyftpdlib under the system's Python) serving one account
// on a free port of 127.0.0.1, started for a test and stopped when the object
// goes.
class FtpServerProcess {
public:
    struct Options {
        std::string root; // host folder the account sees as "/"
        std::string user = "qvn";
        std::string password = "s3cret";
        std::string certFile; // with a certificate: explicit FTPS required
        std::string keyFile;
    };

    explicit FtpServerProcess(const Options& options);

    std::uint16_t port() const { return server_.port(); }

private:
    ServerProcess server_;
};

} // namespace qvn::test
