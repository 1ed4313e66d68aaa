/*
 * Switches terminal echo off and later restores the saved settings.
 */
#include "ui/EchoOff.h"

#include <unistd.h>

namespace qvn::ui {

EchoOff::EchoOff()
{
    // Unless the settings could be read, there is nothing to restore later.
    active_ = ::isatty(STDIN_FILENO) == 1 && ::tcgetattr(STDIN_FILENO, &saved_) == 0;
    if (active_) {
        termios quiet = saved_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
}

EchoOff::~EchoOff()
{
    if (active_)
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
}

} // namespace qvn::ui
