#include "platform/Terminal.h"

#include <windows.h>

#include <csignal>

namespace qvn::platform {

struct EchoOff::Saved {
    DWORD mode = 0;
};

namespace {

DWORD handleNumber(StandardStream stream)
{
    return stream == StandardStream::Input ? STD_INPUT_HANDLE
        : stream == StandardStream::Output ? STD_OUTPUT_HANDLE
                                           : STD_ERROR_HANDLE;
}

} // namespace

bool isTerminal(StandardStream stream)
{
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(handleNumber(stream)), &mode) != 0;
}

EchoOff::EchoOff()
{
    auto saved = std::make_unique<Saved>();
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    if (!::GetConsoleMode(input, &saved->mode))
        return;
    ::SetConsoleMode(input, saved->mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
    saved_ = std::move(saved);
}

EchoOff::~EchoOff()
{
    if (saved_)
        ::SetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), saved_->mode);
}

// The run-time turns the console's Ctrl-C into SIGINT; a console read
// waiting for input is not ended by it.
InterruptHandler setInterruptHandler(InterruptHandler handler, bool)
{
    return std::signal(SIGINT, handler);
}

} // namespace qvn::platform
