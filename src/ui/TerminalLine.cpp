#include "ui/TerminalLine.h"

#include <ostream>

namespace qvn::ui {

void TerminalLine::rewrite(const std::string& text)
{
    // "\33[K" clears what a longer previous line left behind.
    out_ << '\r' << text << "\33[K";
    out_.flush();
    open_ = true;
}

void TerminalLine::end()
{
    if (!open_)
        return;
    out_ << '\n';
    out_.flush();
    open_ = false;
}

} // namespace qvn::ui
