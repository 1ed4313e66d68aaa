/*
 * Starts the Qt window: the application object first, as widgets need it, then the settings, the
 * main form and the event loop. Failing settings end it with 1.
 */
#include "main/Window.h"

#include <QApplication>
#include <memory>

#include "app/Application.h"
#include "gui/QtUiServices.h"
#include "gui/TFUploadDownload.h"
#include "gui/TForm1.h"
#include "main/Commands.h"

namespace qvn::commands {

int runWindow(int argc, char** argv, const std::string& title, const std::optional<std::string>& config,
              bool showTransferForm)
{
    QApplication application(argc, argv);
    gui::QtUiServices ui(title);
    std::optional<settings::Settings> settings;
    if (!app::runGuarded(ui, [&] { settings = loadSettings(config); }))
        return 1;
    gui::TForm1 form(ui, *settings);
    ui.setMainWindow(&form);
    form.show();
    // Declared after the main form, its parent, so it is destroyed first and the parent does not
    // delete it again.
    std::unique_ptr<gui::TFUploadDownload> transferForm;
    if (showTransferForm && app::runGuarded(ui, [&] {
            transferForm = std::make_unique<gui::TFUploadDownload>(ui, *settings, &form);
        }))
        transferForm->show();
    return QApplication::exec();
}

} // namespace qvn::commands
