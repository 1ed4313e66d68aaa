/*
 * Tells whether a standard stream is a terminal, and switches input echo off for the life of an
 * EchoOff by saving the settings first and restoring them at the end.
 */
#include "platform/Terminal.h"

#include <termios.h>
#include <unistd.h>

namespace qvn::platform {

struct EchoOff::Saved {
    termios settings{};
};

bool isTerminal(StandardStream stream)
{
    const int fd = stream == StandardStream::Input ? STDIN_FILENO
        : stream == StandardStream::Output         ? STDOUT_FILENO
                                                   : STDERR_FILENO;
    return ::isatty(fd) == 1;
}

EchoOff::EchoOff()
{
    auto saved = std::make_unique<Saved>();
    // Returning here leaves saved_ null, which tells the destructor that there is nothing to
    // restore.
    if (!isTerminal(StandardStream::Input) || ::tcgetattr(STDIN_FILENO, &saved->settings) != 0)
        return;
    termios quiet = saved->settings;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    saved_ = std::move(saved);
}

// TCSAFLUSH also discards input that was typed but not yet read.
EchoOff::~EchoOff()
{
    if (saved_)
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_->settings);
}

} // namespace qvn::platform
