#pragma once

#include <string>
#include <utility>
#include <vector>

namespace qvn::zipcli {

// The paths the user typed, by the path texts the program made of them
// ("out.zip" became "Z:\home\me\out.zip"): a message names a file the way
// the user typed it.
class TypedNames {
public:
    void add(std::string pathText, std::string typed);
    // The text with every path text known here written as it was typed.
    std::string shown(std::string text) const;

private:
    std::vector<std::pair<std::string, std::string>> names_; // path text, as typed
};

} // namespace qvn::zipcli
