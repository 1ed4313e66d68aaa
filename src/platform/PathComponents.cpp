/*
 * Splits a path below its root into cleaned names and joins such names again; the names are views
 * into the caller's text, which must outlive them.
 */
#include "platform/PathComponents.h"

namespace qvn::platform::detail {

std::vector<std::string_view> pathComponents(std::string_view belowRoot)
{
    std::vector<std::string_view> names;
    std::size_t start = 0;
    while (start <= belowRoot.size()) {
        std::size_t end = start;
        while (end < belowRoot.size() && !isSeparator(belowRoot[end]))
            ++end;
        const std::string_view name = belowRoot.substr(start, end - start);
        // For "a\b\..\..\..\c" the names a and b are removed again, the third ".." finds nothing
        // to remove, and only c is left.
        if (name == "..") {
            if (!names.empty())
                names.pop_back();
        } else if (!name.empty() && name != ".") {
            names.push_back(name);
        }
        start = end + 1;
    }
    return names;
}

std::string joinComponents(const std::vector<std::string_view>& names, char separator)
{
    std::string joined;
    for (const std::string_view name : names) {
        if (!joined.empty())
            joined += separator;
        joined += name;
    }
    return joined;
}

} // namespace qvn::platform::detail
