/*
 * Tests the standard streams for a terminal, hides typed input for the life of an EchoOff, and
 * installs the handler for SIGINT.
 */
#include "platform/Terminal.h"

#include <csignal>
#include <termios.h>
#include <unistd.h>

namespace qvn::platform {

struct EchoOff::Saved {
    termios settings{};
};

void useParentConsole() {}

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
    // When input is not a terminal, saved_ stays empty and the destructor changes nothing.
    if (!isTerminal(StandardStream::Input) || ::tcgetattr(STDIN_FILENO, &saved->settings) != 0)
        return;
    termios quiet = saved->settings;
    // Clears the echo bit alone, so line editing and signals keep working.
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    saved_ = std::move(saved);
}

EchoOff::~EchoOff()
{
    if (saved_)
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_->settings);
}

InterruptHandler setInterruptHandler(InterruptHandler handler, bool endWaitingReads)
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // Without SA_RESTART a waiting read returns with EINTR when the signal comes; with it the read
    // resumes.
    action.sa_flags = endWaitingReads ? 0 : SA_RESTART;
    struct sigaction before {};
    ::sigaction(SIGINT, &action, &before);
    return before.sa_handler;
}

} // namespace qvn::platform
