/*
 * Starts the native window: controls, settings, main form, then the message loop, whose result is
 * the exit status. If the settings or the main form fail, it returns 1; a failing transfer form is
 * just left out.
 */
#include "main/Window.h"

#include <memory>

#include "app/Application.h"
#include "main/Commands.h"
#include "win32/MessagePump.h"
#include "win32/TFUploadDownload.h"
#include "win32/TForm1.h"
#include "win32/Win32UiServices.h"

namespace qvn::commands {

int runWindow(int, char**, const std::string& title, const std::optional<std::string>& config, bool showTransferForm)
{
    win32::initialiseControls();
    win32::Win32UiServices ui(title);
    std::optional<settings::Settings> settings;
    if (!app::runGuarded(ui, [&] { settings = loadSettings(config); }))
        return 1;
    std::unique_ptr<win32::TForm1> form;
    if (!app::runGuarded(ui, [&] { form = std::make_unique<win32::TForm1>(ui, *settings); }))
        return 1;
    // Needs the finished form's handle, so it follows the guarded construction.
    ui.setMainWindow(form->handle());
    form->show();
    std::unique_ptr<win32::TFUploadDownload> transferForm;
    if (showTransferForm && app::runGuarded(ui, [&] {
            transferForm = std::make_unique<win32::TFUploadDownload>(ui, *settings, form->handle());
        }))
        transferForm->show();
    return win32::runMessageLoop();
}

} // namespace qvn::commands
