#include "net/FtpError.h"

namespace qvn::net {

FtpReplyError::FtpReplyError(int code, const std::string& text)
    : FtpError(text), code_(code)
{
}

} // namespace qvn::net
