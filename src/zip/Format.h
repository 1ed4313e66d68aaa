#pragma once

#include <string>
#include <string_view>

namespace qvn::zip {

// The message with its one placeholder ("%s" or "%d") replaced by the value.
inline std::string format(std::string_view message, std::string_view value)
{
    std::string result(message);
    const auto at = result.find('%');
    if (at != std::string::npos && at + 1 < result.size())
        result.replace(at, 2, value);
    return result;
}

} // namespace qvn::zip
