#include "ui/InterruptCatcher.h"

#include <csignal>

namespace qvn::ui {

namespace {

volatile std::sig_atomic_t noted = 0;

extern "C" void noteInterrupt(int)
{
    noted = 1;
    // The Windows run-time resets the handling after each signal; catch the next one too.
    std::signal(SIGINT, noteInterrupt);
}

} // namespace

// std::signal on both hosts: glibc restarts the calls a signal interrupts, and
// the Windows run-time turns the console's Ctrl-C into SIGINT.
InterruptCatcher::InterruptCatcher()
{
    noted = 0;
    previous_ = std::signal(SIGINT, noteInterrupt);
}

InterruptCatcher::~InterruptCatcher()
{
    std::signal(SIGINT, previous_ == SIG_ERR ? SIG_DFL : previous_);
}

bool InterruptCatcher::interrupted() const
{
    return noted != 0;
}

bool InterruptCatcher::takeInterrupt()
{
    const bool came = noted != 0;
    noted = 0;
    return came;
}

} // namespace qvn::ui
