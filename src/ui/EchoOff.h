#pragma once

#include <termios.h>

namespace qvn::ui {

// Turns the echo of a terminal on standard input off while it lives, so a
// password typed there is not shown (RAII). Does nothing when standard input
// is no terminal.
class EchoOff {
public:
    EchoOff();
    ~EchoOff();
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

    bool active() const { return active_; }

private:
    termios saved_{};
    bool active_ = false;
};

} // namespace qvn::ui
