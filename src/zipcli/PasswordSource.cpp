/*
 * Gets the password from an environment variable, from one typed line, or as empty when neither is
 * asked for; the variable goes first.
 */
#include "zipcli/PasswordSource.h"

#include "platform/Terminal.h"

#include <cstdlib>
#include <istream>
#include <ostream>
#include <stdexcept>

namespace qvn::zipcli {

std::string readPassword(const PasswordSource& source, std::istream& in, std::ostream& prompt)
{
    if (source.environment) {
        const char* value = std::getenv(source.environment->c_str());
        // Only an unset variable is an error; one set to nothing gives an empty password.
        if (value == nullptr)
            throw std::runtime_error("the environment variable " + *source.environment + " is not set");
        return value;
    }
    if (!source.prompt)
        return {};
    prompt << "Password: ";
    prompt.flush();
    std::string line;
    {
        const platform::EchoOff echoOff;
        if (!std::getline(in, line))
            throw std::runtime_error("no password was given");
        // With echo off the user's Enter does not show, so the line is ended here.
        if (echoOff.active())
            prompt << '\n';
    }
    // Input with CRLF line ends leaves a CR that is not part of the password.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

} // namespace qvn::zipcli
