#include "platform/Error.h"

#include <cstring>
#include <utility>

namespace qvn {

Error::Error(const std::string& message, int systemCode, std::string entry)
    : std::runtime_error(message), systemCode_(systemCode), entry_(std::move(entry))
{
}

std::string systemErrorMessage(int systemCode)
{
    char buffer[256] = {};
    // GNU strerror_r returns the text, which may or may not live in buffer.
    return ::strerror_r(systemCode, buffer, sizeof buffer);
}

} // namespace qvn
