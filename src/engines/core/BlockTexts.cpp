#include "BlockTexts.h"

#include <cerrno>

#include "EngineError.h"
#include "HostFiles.h"
#include "platform/FileSystem.h"

namespace qvn::engines {

std::string hostPathFor(std::string_view pathText)
{
    auto host = platform::hostPathOf(pathText.empty() ? std::string_view(".") : pathText);
    if (!host)
        throw IoError("the path lies on a drive that is not mapped", ENOENT, std::string(pathText));
    return host::fromBlockText(*host);
}

bool isAbsolutePathText(std::string_view pathText)
{
    return (pathText.size() >= 2 && pathText[1] == ':') ||
           (!pathText.empty() && (pathText[0] == '\\' || pathText[0] == '/'));
}

} // namespace qvn::engines
