#include <CLI/CLI.hpp>

#include <QApplication>
#include <iostream>
#include <optional>
#include <string>

#include "app/Application.h"
#include "gui/QtUiServices.h"
#include "gui/TForm1.h"
#include "main/Commands.h"
#include "platform/DriveMap.h"
#include "settings/Settings.h"
#include "ui/TerminalUi.h"

namespace {

int runGui(int argc, char** argv, const std::string& title, const std::optional<std::string>& config)
{
    QApplication application(argc, argv);
    qvn::gui::QtUiServices ui(title);
    std::optional<qvn::settings::Settings> settings;
    if (!qvn::app::runGuarded(ui, [&] { settings = qvn::settings::Settings::load(qvn::settings::Settings::locate(config)); }))
        return 1;
    qvn::platform::setDriveMap(settings->driveMap());
    qvn::gui::TForm1 form(ui);
    ui.setMainWindow(&form);
    form.show();
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    const std::string title = qvn::app::applicationTitle(argv[0]);

    CLI::App cli{"qvnlink: send files to the vendor, fetch the vendor's files, back up working folders."};
    std::optional<std::string> config;
    cli.add_option("--config", config, "settings file (default: $QVNLINK_CONFIG, else ~/.config/qvnlink/qvnlink.ini)");
    CLI::App* scramble = cli.add_subcommand("scramble", "read a value from standard input and print its stored form");
    CLI11_PARSE(cli, argc, argv);

    if (scramble->parsed()) {
        qvn::ui::TerminalUi ui(title, std::cin, std::cout, std::cerr, qvn::ui::standardInputIsTerminal());
        return qvn::commands::scrambleFromInput(ui, config, std::cin, std::cout);
    }
    return runGui(argc, argv, title, config);
}
