/*
 * Derives the title from the executable's path and turns whatever a handler throws into an error
 * box.
 */
#include "app/Application.h"

#include <exception>

#include "platform/Error.h"

namespace qvn::app {

std::string applicationTitle(const std::string& executablePath)
{
    const auto slash = executablePath.find_last_of("/\\");
    std::string name = slash == std::string::npos ? executablePath : executablePath.substr(slash + 1);
    // The first dot counts, not the last: "/opt/tool.v2.exe" gives "tool".
    const auto dot = name.find('.');
    if (dot != std::string::npos)
        name.resize(dot);
    return name;
}

bool runGuarded(ui::UiServices& ui, const std::function<void()>& handler) noexcept
{
    // Filled in the catch blocks, as the exception is gone when the box is shown.
    std::string message;
    std::string details;
    try {
        handler();
        return true;
    } catch (const Error& error) {
        message = error.what();
        details = errorDetails(error);
    } catch (const std::exception& error) {
        message = error.what();
    } catch (...) {
        message = "Unknown error";
    }
    // An exception leaving this noexcept function would end the program.
    try {
        ui.showError(message, details);
    } catch (...) {
        // The error box itself failed; nothing is left to tell the user with.
    }
    return false;
}

} // namespace qvn::app
