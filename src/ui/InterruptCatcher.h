#pragma once

#include "platform/Terminal.h"

namespace qvn::ui {

// While it lives, an interrupt from the terminal (Ctrl-C) is noted instead of
// ending the process; the handling before comes back when it goes. The note
// is process-wide: the newest catcher and the ones it hides share it.
class InterruptCatcher {
public:
    // What an interrupt does to a read waiting for input: it goes on waiting,
    // or it ends (so that a question waiting for its answer ends too).
    enum class WaitingReads { GoOn, End };

    explicit InterruptCatcher(WaitingReads reads = WaitingReads::GoOn); // starts with no interrupt noted
    ~InterruptCatcher();
    InterruptCatcher(const InterruptCatcher&) = delete;
    InterruptCatcher& operator=(const InterruptCatcher&) = delete;

    // Whether an interrupt came while it lived.
    bool interrupted() const;
    // Whether an interrupt came since the last call; that note is cleared.
    bool takeInterrupt();

private:
    platform::InterruptHandler previous_;
};

} // namespace qvn::ui
