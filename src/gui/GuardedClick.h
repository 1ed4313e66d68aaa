#pragma once

#include <QPushButton>

#include "app/Application.h"
#include "gui/CommandGate.h"
#include "ui/UiServices.h"

namespace qvn::gui {

// Binds a command button's click to a handler of its form. The handler runs
// alone (no other command starts while it runs, see CommandGate) and inside
// the default exception handler, so no exception ever reaches Qt. Enter
// presses the button when it has the focus, as Space does.
template <typename Form>
void bindClick(QPushButton* button, ui::UiServices& ui, Form* form, void (Form::*handler)())
{
    button->setAutoDefault(true);
    CommandGate::instance().addButton(button);
    QObject::connect(button, &QPushButton::clicked, form, [&ui, form, handler] {
        CommandGate::instance().run([&] { app::runGuarded(ui, [&] { (form->*handler)(); }); });
    });
}

} // namespace qvn::gui
