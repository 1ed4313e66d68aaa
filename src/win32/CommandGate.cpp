/*
 * Keeps commands from nesting by means of a busy flag. run sets the flag and disables the
 * registered buttons, and reopen undoes both when the command returns or throws, then runs the
 * actions that waited. The state has no lock, so the gate belongs to a single thread.
 */
#include "win32/CommandGate.h"

#include <algorithm>
#include <utility>

#include "app/Application.h"
#include "platform/FileSystem.h"

namespace qvn::win32 {

CommandGate& CommandGate::instance()
{
    static CommandGate gate;
    return gate;
}

void CommandGate::addButton(HWND button)
{
    std::erase_if(buttons_, [](const Entry& entry) { return !::IsWindow(entry.button); });
    Entry entry{button};
    // A button made during a command waits like the others.
    if (busy_ && ::IsWindowEnabled(button)) {
        ::EnableWindow(button, FALSE);
        entry.disabledByGate = true;
    }
    buttons_.push_back(entry);
}

bool CommandGate::run(const std::function<void()>& command)
{
    if (busy_)
        return false;
    // Disabling the focused button leaves the keyboard nowhere; the focus
    // comes back afterwards.
    const HWND focus = ::GetFocus();
    busy_ = true;
    for (Entry& entry : buttons_) {
        if (::IsWindow(entry.button) && ::IsWindowEnabled(entry.button)) {
            ::EnableWindow(entry.button, FALSE);
            // Remembered so that reopen enables only these; a button that its window had disabled
            // stays disabled.
            entry.disabledByGate = true;
        }
    }
    // A destructor does the reopening, so it also happens when the command throws.
    struct Reopen {
        CommandGate& gate;
        HWND focus;
        ~Reopen() { gate.reopen(focus); }
    } reopenAfterwards{*this, focus};
    command();
    return true;
}

void CommandGate::reopen(HWND focus)
{
    for (Entry& entry : buttons_) {
        if (entry.disabledByGate && ::IsWindow(entry.button))
            ::EnableWindow(entry.button, TRUE);
        entry.disabledByGate = false;
    }
    // Cleared before the waiting actions run, so that an action can itself start a command.
    busy_ = false;
    const bool focusWasAButton =
        std::any_of(buttons_.begin(), buttons_.end(), [&](const Entry& entry) { return entry.button == focus; });
    if (focusWasAButton && ::IsWindow(focus) && ::IsWindowEnabled(focus) && ::IsWindowVisible(focus))
        ::SetFocus(focus);
    // The list is emptied first: an action that queues another does not change the one being
    // walked.
    for (const std::function<void()>& action : std::exchange(whenIdle_, {}))
        action();
}

void CommandGate::whenIdle(std::function<void()> action)
{
    if (busy_)
        whenIdle_.push_back(std::move(action));
    else
        action();
}

void runCommand(ui::UiServices& ui, const std::function<void()>& command)
{
    CommandGate::instance().run([&] {
        const platform::CurrentDirGuard returnAfterwards;
        app::runGuarded(ui, command);
    });
}

} // namespace qvn::win32
