#pragma once

#include <string>

#include "platform/Error.h"

namespace qvn::http {

// A fetch that failed: a reply other than 2xx (the message is the reply's
// status line, "HTTP/1.1 404 Not Found"), an unreachable host or a broken
// connection (the system's message).
class HttpError : public Error {
public:
    using Error::Error;
};

// An HTTP/1.1 GET of a path on a host ("host" or "host:port", port 80 by
// default), waiting without a time-out. Redirects are not followed. Gives the
// reply body as sent, whatever its size.
std::string httpGet(const std::string& hostAndPort, const std::string& path);

} // namespace qvn::http
