#pragma once

#include <QPushButton>

#include "app/Application.h"
#include "gui/CommandGate.h"
#include "platform/FileSystem.h"
#include "ui/UiServices.h"

namespace qvn::gui {

// Binds a command button's click to a handler of its form. The handler runs
// alone (no other command starts while it runs, see CommandGate) and inside
// the default exception handler, so no exception ever reaches Qt, and leaves
// the current directory where it found it (an archive run makes its folder
// current, which would keep that folder from being renamed or removed). Enter
// presses the button when it has the focus, as Space does.
template <typename Form>
void bindClick(QPushButton* button, ui::UiServices& ui, Form* form, void (Form::*handler)())
{
    button->setAutoDefault(true);
    CommandGate::instance().addButton(button);
    QObject::connect(button, &QPushButton::clicked, form, [&ui, form, handler] {
        CommandGate::instance().run([&] {
            const platform::CurrentDirGuard returnAfterwards;
            app::runGuarded(ui, [&] { (form->*handler)(); });
        });
    });
}

} // namespace qvn::gui
