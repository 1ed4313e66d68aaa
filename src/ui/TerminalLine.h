#pragma once

#include <iosfwd>
#include <string>

namespace qvn::ui {

// The one line a terminal's progress rewrites in place; it is ended before
// anything else is printed.
class TerminalLine {
public:
    explicit TerminalLine(std::ostream& out) : out_(out) {}
    void rewrite(const std::string& text);
    // Ends an open line, so the next output starts on a line of its own.
    void end();

private:
    std::ostream& out_;
    bool open_ = false;
};

} // namespace qvn::ui
