#pragma once

#include <memory>

namespace qvn::platform {

enum class StandardStream { Input, Output, Error };

// Whether a standard stream of the process is a terminal (a console).
bool isTerminal(StandardStream stream);

// Turns the echo of a terminal on standard input off while it lives, so a
// password typed there is not shown (RAII). Does nothing when standard input
// is no terminal.
class EchoOff {
public:
    EchoOff();
    ~EchoOff();
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

    bool active() const { return saved_ != nullptr; }

private:
    struct Saved; // the terminal's settings before
    std::unique_ptr<Saved> saved_;
};

// For a program that has no console of its own (the window program on
// Windows) running a terminal mode: its standard streams that lead nowhere
// are joined to the console of the program that started it, if that has one.
// Nothing to do on Linux.
void useParentConsole();

using InterruptHandler = void (*)(int);

// Installs the handler of the terminal's interrupt (Ctrl-C) and returns the
// one before. With endWaitingReads a read waiting for input ends when the
// interrupt comes, where the host can tell (on Linux: no restart of the call).
// Safe to call from the handler itself.
InterruptHandler setInterruptHandler(InterruptHandler handler, bool endWaitingReads);

} // namespace qvn::platform
