#pragma once

#include <functional>
#include <string>

#include "ui/UiServices.h"

namespace qvn::app {

// The application's title: the executable's file name without its folder,
// cut before its first dot.
std::string applicationTitle(const std::string& executablePath);

// The default exception handler: every handler runs inside it. An exception
// that escapes a handler is shown in an error box captioned with the title
// (with the file and the system's reason as its detail where the message
// does not give them), and the program goes on. Returns false when the
// handler ended that way.
bool runGuarded(ui::UiServices& ui, const std::function<void()>& handler) noexcept;

} // namespace qvn::app
