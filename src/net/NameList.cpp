#include "net/NameList.h"

#include "platform/FileSearch.h"

namespace qvn::net {

std::vector<std::string> parseNameList(std::string_view listing)
{
    std::vector<std::string> names;
    while (!listing.empty()) {
        const auto end = listing.find('\n');
        std::string_view line = listing.substr(0, end);
        listing = end == std::string_view::npos ? std::string_view() : listing.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty())
            names.emplace_back(line);
    }
    return names;
}

std::vector<std::string> selectNames(const std::vector<std::string>& names, std::string_view mask)
{
    std::vector<std::string> selected;
    for (const auto& name : names) {
        if (name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos)
            continue;
        if (platform::matchesWildcard(name, mask))
            selected.push_back(name);
    }
    return selected;
}

bool hasWildcards(std::string_view mask)
{
    return mask.find_first_of("*?") != std::string_view::npos;
}

bool isSafeLocalName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == ':' || byte < 0x20 || byte == 0x7F)
            return false;
    }
    return true;
}

} // namespace qvn::net
