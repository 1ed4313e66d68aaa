#pragma once

namespace qvn::ui {

// While it lives, an interrupt from the terminal (Ctrl-C) is noted instead of
// ending the process; the handling before comes back when it goes. The note
// is process-wide: the newest catcher and the ones it hides share it.
class InterruptCatcher {
public:
    InterruptCatcher(); // starts with no interrupt noted
    ~InterruptCatcher();
    InterruptCatcher(const InterruptCatcher&) = delete;
    InterruptCatcher& operator=(const InterruptCatcher&) = delete;

    bool interrupted() const;
    // Whether an interrupt came since the last call; the note is cleared.
    bool takeInterrupt();

private:
    using Handler = void (*)(int);
    Handler previous_;
};

} // namespace qvn::ui
