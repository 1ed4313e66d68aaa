#pragma once

#include <string>
#include <string_view>

// Path and temporary-file helpers of the archive component, on Windows path
// texts.
namespace qvn::zip {

// "\" appended unless the text is empty or already ends with one.
std::string AddTrailingBackslash(std::string_view path);

// Every "/" turned into "\"; nothing else changes.
std::string SlashesToBackslashes(std::string_view path);

// The path unchanged when it is absolute (longer than 2 characters and either
// starting with "\" or with ":" as its second character); otherwise the base
// folder with a trailing "\" (an empty base stays empty) followed by the path.
std::string MakeAbsolutePath(std::string_view baseFolder, std::string_view path);

// The system's folder for temporary files, ending in "\"; the program's own
// folder when the system has none.
std::string GetTempDirectory();

// A new, empty file named "zzz..." in GetTempDirectory(), created exclusively;
// its path text. The caller deletes it. Empty when no file could be created.
std::string MakeTempFileName();

} // namespace qvn::zip
