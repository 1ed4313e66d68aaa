#pragma once

#include <string>

#include "platform/Error.h"

namespace qvn::net {

// Base of every error the FTP client raises: a refused command, a broken or
// lost connection, a reply it cannot understand, a local check that stops a
// transfer. Callers tell FTP failures from all other errors by this class.
class FtpError : public Error {
public:
    using Error::Error;
};

// The server refused a command: the message is the reply's text, code() its
// three-digit code, command() the verb refused ("RNTO"; empty when unknown).
class FtpReplyError : public FtpError {
public:
    FtpReplyError(int code, const std::string& text, std::string command = {});
    int code() const noexcept { return code_; }
    const std::string& command() const noexcept { return command_; }
    // The server does not know the command at all (500, 502, 504), as
    // against refusing it for this file.
    bool notImplemented() const noexcept { return code_ == 500 || code_ == 502 || code_ == 504; }

private:
    int code_;
    std::string command_;
};

// The connection could not be made, broke, or was closed by the peer: the
// message is the system's text for the failure.
class FtpConnectionError : public FtpError {
public:
    using FtpError::FtpError;
};

// The server stayed silent beyond the time allowed, or no connection could
// be made in time. The connection is closed, as for a broken one.
class FtpTimeoutError : public FtpConnectionError {
public:
    using FtpConnectionError::FtpConnectionError;
};

// The server said something that is not FTP (a malformed reply or PASV
// address, a reply too long to be one).
class FtpProtocolError : public FtpError {
public:
    using FtpError::FtpError;
};

} // namespace qvn::net
