#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qvn::net {

// The names of an NLST listing, one per line (CRLF or LF), in the server's
// order; empty lines do not count.
std::vector<std::string> parseNameList(std::string_view listing);

// The names of a plain listing that a mask selects, as the program's system
// reads masks ("*.*" is every name). "." and "..", and names with a folder
// part, never count.
std::vector<std::string> selectNames(const std::vector<std::string>& names, std::string_view mask);

// Whether a mask holds wildcards that a server may refuse.
bool hasWildcards(std::string_view mask);

// Whether a remote name can become a local file name as it is: not empty,
// not "." or "..", and without "/", "\", ":" or control characters that
// would make the local path point elsewhere.
bool isSafeLocalName(std::string_view name);

} // namespace qvn::net
