/*
 * Records interrupts in flags shared by the whole process, which the handler sets and each new
 * catcher clears, so an interrupt noted before construction is forgotten.
 */
#include "ui/InterruptCatcher.h"

#include <csignal>

namespace qvn::ui {

namespace {

volatile std::sig_atomic_t pending = 0;
volatile std::sig_atomic_t seen = 0;
volatile std::sig_atomic_t endWaitingReads = 0;

extern "C" void noteInterrupt(int)
{
    pending = 1;
    seen = 1;
    // Some hosts reset the handling after each signal: catch the next one too.
    platform::setInterruptHandler(noteInterrupt, endWaitingReads != 0);
}

} // namespace

InterruptCatcher::InterruptCatcher(WaitingReads reads)
{
    pending = 0;
    seen = 0;
    endWaitingReads = reads == WaitingReads::End ? 1 : 0;
    previous_ = platform::setInterruptHandler(noteInterrupt, endWaitingReads != 0);
}

InterruptCatcher::~InterruptCatcher()
{
    // SIG_ERR means the earlier handler is unknown, so the default takes its place.
    platform::setInterruptHandler(previous_ == SIG_ERR ? SIG_DFL : previous_, false);
}

bool InterruptCatcher::interrupted() const
{
    return seen != 0;
}

bool InterruptCatcher::takeInterrupt()
{
    const bool came = pending != 0;
    // Only pending is cleared; seen stays set, so interrupted() still answers true.
    pending = 0;
    return came;
}

} // namespace qvn::ui
