#include "zipcli/TypedNames.h"

#include <algorithm>

namespace qvn::zipcli {

void TypedNames::add(std::string pathText, std::string typed)
{
    if (!pathText.empty() && pathText != typed)
        names_.emplace_back(std::move(pathText), std::move(typed));
    // A longer text first: one that holds a shorter one is written whole.
    std::ranges::sort(names_, [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
}

std::string TypedNames::shown(std::string text) const
{
    for (const auto& [pathText, typed] : names_) {
        for (std::size_t at = text.find(pathText); at != std::string::npos;
             at = text.find(pathText, at + typed.size()))
            text.replace(at, pathText.size(), typed);
    }
    return text;
}

} // namespace qvn::zipcli
