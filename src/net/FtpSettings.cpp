/*
 * Reads the TLS setting's text whatever its case; any other word, or an empty text, gives nullopt.
 */
#include "net/FtpSettings.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace qvn::net {

std::optional<FtpTls> parseFtpTls(std::string_view text)
{
    std::string lower(text);
    // tolower is undefined for negative values, hence the unsigned char.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "none")
        return FtpTls::None;
    if (lower == "explicit")
        return FtpTls::Explicit;
    return std::nullopt;
}

} // namespace qvn::net
