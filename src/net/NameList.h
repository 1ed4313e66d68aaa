#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvn::net {

// The names of an NLST listing, one per line (CRLF or LF), in the server's
// order; empty lines do not count.
std::vector<std::string> parseNameList(std::string_view listing);

// The names of a plain listing that a mask selects, as the program's system
// reads masks ("*.*" is every name). "." and ".." (the folder itself) never
// count; a name with "/" or "\" does, so that whoever fetches it can say why
// it cannot.
std::vector<std::string> selectNames(const std::vector<std::string>& names, std::string_view mask);

// The size of one file from the lines of a LIST of it: a Unix line
// ("-rw-r--r-- 1 owner group 1234 Dec 16 07:57 name") or a DOS one
// ("12-16-26  07:57AM  1234 name"). Only a single line for a plain file of
// exactly that name counts; anything else gives nullopt.
std::optional<std::uint64_t> sizeFromListLines(const std::vector<std::string>& lines, std::string_view name);

// Whether a remote name can become a local file name as it is: not empty,
// not "." or "..", and without "/", "\", ":" or control characters that
// would make the local path point elsewhere.
bool isSafeLocalName(std::string_view name);

} // namespace qvn::net
