#pragma once

#include <QPointer>
#include <functional>
#include <vector>

class QAbstractButton;

namespace qvn::gui {

// One command at a time. Long commands keep the windows alive by pumping
// messages, and not every moment of a command is covered by a modal box, so a
// click could start a second command inside the first. Every command button
// of every form is registered here: while a command runs they are all
// disabled, and a click that still arrives is ignored.
class CommandGate {
public:
    // The gate of the whole program: commands of all forms exclude each other.
    static CommandGate& instance();

    // A command button; forgotten when it is destroyed.
    void addButton(QAbstractButton* button);

    bool busy() const { return busy_; }

    // Runs the command unless another one runs; false when it was refused.
    bool run(const std::function<void()>& command);

    // Runs the action once no command runs: now, or when the running one has
    // ended.
    void whenIdle(std::function<void()> action);

private:
    struct Entry {
        QPointer<QAbstractButton> button;
        bool disabledByGate = false;
    };
    void closeButtons();
    void reopenButtons();

    std::vector<Entry> buttons_;
    std::vector<std::function<void()>> whenIdle_;
    bool busy_ = false;
};

} // namespace qvn::gui
