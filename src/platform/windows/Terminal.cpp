/*
 * Connects the program to a console and controls how it behaves. useParentConsole gives streams
 * without a usable handle the console of the parent process, and isTerminal tells whether a stream
 * is a console. EchoOff switches input echo off for its lifetime and puts the saved mode back when
 * destroyed.
 */
#include "platform/Terminal.h"

#include <windows.h>

#include <csignal>
#include <cstdio>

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

void useParentConsole()
{
    const auto leadsNowhere = [](DWORD number) {
        const HANDLE handle = ::GetStdHandle(number);
        return handle == nullptr || handle == INVALID_HANDLE_VALUE;
    };
    // All three are tested before attaching, so the answers describe the handles the process
    // started with. A stream redirected to a file or pipe has a valid handle and is left alone.
    const bool input = leadsNowhere(STD_INPUT_HANDLE);
    const bool output = leadsNowhere(STD_OUTPUT_HANDLE);
    const bool error = leadsNowhere(STD_ERROR_HANDLE);
    if (!(input || output || error) || !::AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    // The C streams, and with them the C++ ones, follow their handles.
    if (input)
        std::freopen("CONIN$", "r", stdin);
    if (output)
        std::freopen("CONOUT$", "w", stdout);
    if (error)
        std::freopen("CONOUT$", "w", stderr);
}

bool isTerminal(StandardStream stream)
{
    DWORD mode = 0;
    // GetConsoleMode succeeds only for console handles, so files and pipes give false.
    return ::GetConsoleMode(::GetStdHandle(handleNumber(stream)), &mode) != 0;
}

EchoOff::EchoOff()
{
    auto saved = std::make_unique<Saved>();
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    // Input that is no console has no echo to switch off; saved_ stays empty and the destructor
    // then changes nothing.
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
