#pragma once

#include <string_view>

namespace qvn::platform {

// Writes a file whole or not at all: the data goes to a new temporary file
// beside it, flushed to disk, which then replaces the file. A failure leaves
// no partial file and an existing file untouched; it raises FileError
// "Cannot create file "<text>". <reason>".
void writeFileWhole(std::string_view pathText, std::string_view data);

} // namespace qvn::platform
