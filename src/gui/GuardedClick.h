#pragma once

#include <QPushButton>

#include "app/Application.h"
#include "ui/UiServices.h"

namespace qvn::gui {

// Binds a button's click to a handler of its form that runs inside the
// default exception handler, so no exception ever reaches Qt.
template <typename Form>
void bindClick(QPushButton* button, ui::UiServices& ui, Form* form, void (Form::*handler)())
{
    QObject::connect(button, &QPushButton::clicked, form,
                     [&ui, form, handler] { app::runGuarded(ui, [&] { (form->*handler)(); }); });
}

} // namespace qvn::gui
