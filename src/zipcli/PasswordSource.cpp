#include "zipcli/PasswordSource.h"

#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <istream>
#include <ostream>
#include <stdexcept>

namespace qvn::zipcli {

namespace {

// Turns the terminal's echo off while it lives (RAII).
class EchoOff {
public:
    EchoOff()
    {
        active_ = ::isatty(STDIN_FILENO) == 1 && ::tcgetattr(STDIN_FILENO, &saved_) == 0;
        if (active_) {
            termios quiet = saved_;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        }
    }
    ~EchoOff()
    {
        if (active_)
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

    bool active() const { return active_; }

private:
    termios saved_{};
    bool active_ = false;
};

} // namespace

std::string readPassword(const PasswordSource& source, std::istream& in, std::ostream& prompt)
{
    if (source.environment) {
        const char* value = std::getenv(source.environment->c_str());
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
        const EchoOff echoOff;
        if (!std::getline(in, line))
            throw std::runtime_error("no password was given");
        if (echoOff.active())
            prompt << '\n';
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

} // namespace qvn::zipcli
