/*
 * Sorts a command-line path into Windows text, kept as it is, or a host path, which the platform
 * layer converts.
 */
#include "zipcli/PathArgument.h"

#include "platform/FileSystem.h"

namespace qvn::zipcli {

namespace {

bool isWindowsPathText(std::string_view text)
{
    // Two characters are enough: "C:" and "c:data" both count.
    const bool driveLetter = text.size() >= 2 && text[1] == ':' &&
                             ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
    return driveLetter || text.starts_with("\\\\");
}

} // namespace

std::string pathTextOfArgument(std::string_view argument)
{
    if (isWindowsPathText(argument))
        return std::string(argument);
    return platform::pathTextOf(argument);
}

} // namespace qvn::zipcli
