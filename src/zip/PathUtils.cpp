/*
 * Edits Windows path texts by their characters alone, without checking that they exist, and builds
 * on that to choose a temporary folder and create a file in it.
 */
#include "zip/PathUtils.h"

#include <algorithm>

#include "platform/Error.h"
#include "platform/FileSystem.h"

namespace qvn::zip {

std::string AddTrailingBackslash(std::string_view path)
{
    std::string result(path);
    if (!result.empty() && result.back() != '\\')
        result += '\\';
    return result;
}

std::string SlashesToBackslashes(std::string_view path)
{
    std::string result(path);
    std::replace(result.begin(), result.end(), '/', '\\');
    return result;
}

std::string MakeAbsolutePath(std::string_view baseFolder, std::string_view path)
{
    // The length test comes first and keeps both index reads in range; it also means that "C:"
    // alone is joined to the base, while "C:a" is returned unchanged.
    if (path.size() > 2 && (path[0] == '\\' || path[1] == ':'))
        return std::string(path);
    return AddTrailingBackslash(baseFolder) + std::string(path);
}

std::string GetTempDirectory()
{
    std::string folder = platform::tempDirectory();
    if (folder.empty())
        folder = AddTrailingBackslash(platform::pathTextOf(platform::executableDirectory()));
    return folder;
}

std::string MakeTempFileName()
{
    try {
        return platform::createTempFile(GetTempDirectory(), "zzz");
    } catch (const platform::FileError&) {
        // Only a FileError becomes an empty result; other exceptions reach the caller.
        return {};
    }
}

} // namespace qvn::zip
