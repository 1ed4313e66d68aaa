#include "ui/TerminalProgress.h"

#include <algorithm>
#include <ostream>

namespace qvn::ui {

TerminalProgress::TerminalProgress(std::ostream& out) : out_(out) {}

TerminalProgress::~TerminalProgress()
{
    endLine();
}

void TerminalProgress::show()
{
    visible_ = true;
    draw();
}

void TerminalProgress::hide()
{
    visible_ = false;
    endLine();
}

void TerminalProgress::showFileName(const std::string& name)
{
    name_ = name;
    draw();
}

void TerminalProgress::setProgressMax(int maximum)
{
    maximum_ = maximum;
    draw();
}

void TerminalProgress::setProgressPosition(int position)
{
    position_ = position;
    draw();
}

void TerminalProgress::draw()
{
    if (!visible_)
        return;
    const long long percent =
        maximum_ > 0 ? std::clamp(100LL * position_ / maximum_, 0LL, 100LL) : 0LL;
    // "\33[K" clears what a longer previous line left behind.
    out_ << '\r' << name_ << (name_.empty() ? "" : "  ") << percent << "%\33[K";
    out_.flush();
    lineOpen_ = true;
}

void TerminalProgress::endLine()
{
    if (!lineOpen_)
        return;
    out_ << '\n';
    out_.flush();
    lineOpen_ = false;
}

} // namespace qvn::ui
