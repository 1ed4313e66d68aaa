/*
 * Stores the dialog's name, maximum and position and redraws one line after each change while
 * visible. Changes made while hidden are kept and appear with the next show.
 */
#include "ui/TerminalProgress.h"

#include <algorithm>
#include <ostream>

namespace qvn::ui {

TerminalProgress::TerminalProgress(std::ostream& out) : line_(out) {}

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
    // Multiplies as long long before dividing, so large values do not overflow: 3 of 8 gives 300 /
    // 8 = 37. A maximum of zero or less shows 0%.
    const long long percent =
        maximum_ > 0 ? std::clamp(100LL * position_ / maximum_, 0LL, 100LL) : 0LL;
    line_.rewrite(name_ + (name_.empty() ? "" : "  ") + std::to_string(percent) + "%");
}

void TerminalProgress::endLine()
{
    line_.end();
}

} // namespace qvn::ui
