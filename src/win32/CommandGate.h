#pragma once

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "ui/UiServices.h"

namespace qvn::win32 {

// One command at a time. Long commands keep the windows alive by pumping
// messages, and not every moment of a command is covered by a modal box, so a
// click could start a second command inside the first. Every command button
// of every window is registered here: while a command runs they are all
// disabled, and a click that still arrives is ignored.
class CommandGate {
public:
    // The gate of the whole program: commands of all windows exclude each
    // other.
    static CommandGate& instance();

    // A command button; forgotten once its window is gone.
    void addButton(HWND button);

    bool busy() const { return busy_; }

    // Runs the command unless another one runs; false when it was refused.
    bool run(const std::function<void()>& command);

    // Runs the action once no command runs: now, or when the running one has
    // ended.
    void whenIdle(std::function<void()> action);

private:
    struct Entry {
        HWND button;
        bool disabledByGate = false;
    };
    void reopen(HWND focus);

    std::vector<Entry> buttons_;
    std::vector<std::function<void()>> whenIdle_;
    bool busy_ = false;
};

// Runs a window's command alone (see CommandGate) and inside the default
// exception handler, so no exception ever reaches the system, and leaves the
// current directory where it found it (an archive run makes its folder
// current, and Windows renames or removes no folder that is current).
void runCommand(ui::UiServices& ui, const std::function<void()>& command);

// Runs the handler of the button that was clicked, as runCommand does; a
// button of no command does nothing.
template <typename Form>
void runButtonCommand(ui::UiServices& ui, Form& form, int clicked,
                      std::initializer_list<std::pair<int, void (Form::*)()>> handlers)
{
    for (const auto& [button, handler] : handlers)
        if (button == clicked)
            runCommand(ui, [&form, handler = handler] { (form.*handler)(); });
}

} // namespace qvn::win32
