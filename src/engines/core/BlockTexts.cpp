/*
 * Converts between the system's 8-bit texts and the core's UTF-8, and resolves path texts to host
 * paths. The conversions themselves are left to the platform layer.
 */
#include "BlockTexts.h"

#include <cerrno>

#include "EngineError.h"
#include "platform/FileSystem.h"
#include "platform/HostFiles.h"
#include "zipformat/NameEncoding.h"

namespace qvn::engines {

std::string fromBlockText(std::string_view text)
{
    return platform::host::fromSystemText(text);
}

std::string toBlockText(std::string_view text)
{
    return platform::host::toSystemText(text);
}

std::string textOfNameBytes(std::string bytes)
{
    // UTF-8 is tested first, so bytes that would be valid in both encodings are read as UTF-8.
    return zipformat::isValidUtf8(bytes) ? bytes : fromBlockText(bytes);
}

std::string hostPathFor(std::string_view pathText)
{
    auto host = platform::hostPathOf(pathText.empty() ? std::string_view(".") : pathText);
    if (!host)
        throw IoError("the path lies on a drive that is not mapped", ENOENT, std::string(pathText));
    return fromBlockText(*host);
}

bool isAbsolutePathText(std::string_view pathText)
{
    return (pathText.size() >= 2 && pathText[1] == ':') ||
           (!pathText.empty() && (pathText[0] == '\\' || pathText[0] == '/'));
}

} // namespace qvn::engines
