#pragma once

#include <cstdint>
#include <string>

namespace qvn::net {

enum class TransferType { Ascii, Binary };

// Whether the control and data connections are protected: "none" (plain
// FTP) or "explicit" (AUTH TLS after the greeting, data under PROT P).
enum class FtpTls { None, Explicit };

// Whether this build protects connections: FTPS needs a TLS library (OpenSSL),
// which the Windows build has none of.
inline constexpr bool FtpsAvailable = QVN_FTPS != 0;
// The refusal of FtpTls::Explicit where FTPS is not available.
inline constexpr const char* FtpsMissing =
    "FTPS (FtpTls = explicit) is not available in this build of qvnlink: it has no TLS library. "
    "Use the Linux build for FTPS, or set FtpTls = none where plain FTP is acceptable.";

// The server and account to connect to. The password is not part of it: it is
// handed to connect and kept no longer than the command that sends it.
struct FtpServer {
    std::string host;
    std::uint16_t port = 21;
    std::string user;
    FtpTls tls = FtpTls::None;
};

} // namespace qvn::net
