/*
 * Reads the command line and picks one mode. Without a subcommand the window opens and loads its
 * own settings. Otherwise a terminal UI is built, and scramble runs first because it loads the
 * settings itself; backup, send and fetch share the settings loaded after it. The exit status is
 * that of the mode chosen.
 */
#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ProjectVersion.h"
#include "app/Application.h"
#include "main/Commands.h"
#include "main/Window.h"
#include "platform/Terminal.h"
#include "ui/TerminalUi.h"

int main(int argc, char** argv)
{
    const std::string title = qvn::app::applicationTitle(argv[0]);
    // The window program started from a console with arguments: its help,
    // its errors and the terminal modes read and print there.
    if (argc > 1)
        qvn::platform::useParentConsole();

    CLI::App cli{"qvnlink: send files to the vendor, fetch the vendor's files, back up working folders."};
    cli.set_version_flag("--version", "qvnlink " QVN_VERSION_TEXT, "print the version and exit");
    std::optional<std::string> config;
    cli.add_option("--config", config, "settings file (default: $QVNLINK_CONFIG, else ~/.config/qvnlink/qvnlink.ini)");
    bool transferForm = false;
    cli.add_flag("--transfer-form", transferForm, "also show the transfer form (for developers)");
    CLI::App* scramble = cli.add_subcommand("scramble", "read a value from standard input and print its stored form");
    CLI::App* send = cli.add_subcommand("send", "send a file to the vendor (the challenge is asked on the terminal)");
    std::string file;
    std::string client = "Diverse.txt";
    send->add_option("FILE", file, "the file to send (.GBK, .DOC, .ZIP, .PDF or .RAR)")->required();
    send->add_option("--client", client, "the client name")->capture_default_str();
    cli.add_subcommand("fetch", "fetch the vendor's files into C:\\qvn\\for_download\\");
    CLI::App* backup = cli.add_subcommand("backup", "archive folders into D:\\zZipBackup\\ as the developer panel does");
    std::vector<std::string> folders;
    backup->add_option("FOLDER", folders, "folders to archive (default: the built-in list)");
    // No subcommand means the window; two in one call are a parse error.
    cli.require_subcommand(0, 1);
    // This macro returns from main itself on a parse error, and also after --help or --version.
    CLI11_PARSE(cli, argc, argv);

    if (cli.get_subcommands().empty())
        return qvn::commands::runWindow(argc, argv, title, config, transferForm);

    qvn::ui::TerminalUi ui(title, std::cin, std::cout, std::cerr, qvn::ui::standardInputIsTerminal());
    if (scramble->parsed()) {
        // A secret typed on a terminal is not shown.
        const qvn::platform::EchoOff quiet;
        // The prompt goes to standard error, so standard output holds only the stored form and can
        // be redirected.
        if (quiet.active())
            std::cerr << "Type the value to scramble (it is not shown), then Enter:" << std::endl;
        return qvn::commands::scrambleFromInput(ui, config, std::cin, std::cout);
    }
    // Optional because it is filled inside the guarded call; past the return below it holds a
    // value.
    std::optional<qvn::settings::Settings> settings;
    if (!qvn::app::runGuarded(ui, [&] { settings = qvn::commands::loadSettings(config); }))
        return 1;
    if (backup->parsed()) {
        // Converted only now, since host paths need the drive map that loadSettings installed.
        for (std::string& folder : folders)
            folder = qvn::commands::pathTextArgument(folder);
        return qvn::commands::backupFolders(ui, folders, std::cout);
    }
    if (send->parsed()) {
        // Set before the command runs, because the send command asks the UI for its file.
        ui.setOpenFileAnswer(qvn::commands::pathTextArgument(file));
        return qvn::commands::sendFile(ui, *settings, client);
    }
    // Only fetch is left: each other choice has returned above.
    return qvn::commands::fetchFiles(ui, *settings);
}
