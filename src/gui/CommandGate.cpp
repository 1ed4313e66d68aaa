/*
 * Runs one command at a time and keeps the registered buttons disabled meanwhile. run() sets
 * busy_, closes the buttons and calls the command; a scope guard then undoes this, also when the
 * command throws, and runs the actions that whenIdle() put off. A nested run() is refused, not
 * queued.
 */
#include "gui/CommandGate.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScopeGuard>
#include <algorithm>
#include <utility>

namespace qvn::gui {

CommandGate& CommandGate::instance()
{
    static CommandGate gate;
    return gate;
}

void CommandGate::addButton(QAbstractButton* button)
{
    std::erase_if(buttons_, [](const Entry& entry) { return entry.button.isNull(); });
    Entry entry{button};
    // A button made during a command (a transfer form created for it) waits
    // like the others.
    if (busy_ && button->isEnabled()) {
        button->setEnabled(false);
        entry.disabledByGate = true;
    }
    buttons_.push_back(entry);
}

bool CommandGate::run(const std::function<void()>& command)
{
    if (busy_)
        return false;
    // Disabling the focused button moves the focus on; it comes back after.
    const QPointer<QWidget> focus = QApplication::focusWidget();
    busy_ = true;
    closeButtons();
    // The order counts: busy_ is cleared before the put-off actions run, so an action may start a
    // command itself. They run in the guard's destructor, where an exception would end the
    // program, so they must not throw.
    const auto reopen = qScopeGuard([&] {
        reopenButtons();
        busy_ = false;
        const bool focusWasAButton = std::any_of(buttons_.begin(), buttons_.end(),
                                                 [&](const Entry& entry) { return entry.button == focus; });
        if (focus && focusWasAButton && focus->isEnabled() && focus->isVisible())
            focus->setFocus();
        for (const std::function<void()>& action : std::exchange(whenIdle_, {}))
            action();
    });
    command();
    return true;
}

void CommandGate::whenIdle(std::function<void()> action)
{
    if (busy_)
        whenIdle_.push_back(std::move(action));
    else
        action();
}

void CommandGate::closeButtons()
{
    for (Entry& entry : buttons_) {
        if (entry.button && entry.button->isEnabled()) {
            entry.button->setEnabled(false);
            // Only buttons switched off here are marked, so one that was disabled before stays
            // disabled afterwards.
            entry.disabledByGate = true;
        }
    }
}

void CommandGate::reopenButtons()
{
    for (Entry& entry : buttons_) {
        if (entry.button && entry.disabledByGate)
            entry.button->setEnabled(true);
        entry.disabledByGate = false;
    }
}

} // namespace qvn::gui
