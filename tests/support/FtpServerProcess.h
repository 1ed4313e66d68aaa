#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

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
    ~FtpServerProcess();
    FtpServerProcess(const FtpServerProcess&) = delete;
    FtpServerProcess& operator=(const FtpServerProcess&) = delete;

    std::uint16_t port() const { return port_; }

private:
    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
};

} // namespace qvn::test
