/*
 * Builds the error for a refused command, keeping its code and verb.
 */
#include "net/FtpError.h"

namespace qvn::net {

FtpReplyError::FtpReplyError(int code, const std::string& text, std::string command)
    : FtpError(text), code_(code), command_(std::move(command))
{
}

} // namespace qvn::net
