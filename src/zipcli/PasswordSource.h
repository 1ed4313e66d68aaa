#pragma once

#include <iosfwd>
#include <optional>
#include <string>

namespace qvn::zipcli {

// Where the password of a run comes from; never the command line itself,
// where other users could read it.
struct PasswordSource {
    bool prompt = false;                    // ask on the terminal
    std::optional<std::string> environment; // the name of a variable holding it
};

// The password, or empty for none. A prompt reads one line from in (without
// echo when in is a terminal); a named variable must be set. Raises
// std::runtime_error when neither works.
std::string readPassword(const PasswordSource& source, std::istream& in, std::ostream& prompt);

} // namespace qvn::zipcli
