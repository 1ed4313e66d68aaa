#include <CLI/CLI.hpp>

#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/DriveMap.h"
#include "platform/Terminal.h"
#include "settings/Settings.h"
#include "zipcli/InterruptibleUi.h"
#include "zipcli/PasswordSource.h"
#include "zipcli/PathArgument.h"
#include "zipcli/ZipCommands.h"

namespace {

using namespace qvn::zipcli;

constexpr std::uint8_t RecurseBit = 4;
constexpr std::uint8_t FolderEntriesBit = 16;
constexpr std::uint8_t OverwriteBits = 1 | 2 | 4 | 8;

// ExtractOptions for an --overwrite choice: bits 0 to 3 replaced.
std::uint8_t withOverwrite(std::uint8_t options, const std::string& choice)
{
    const std::uint8_t kept = options & static_cast<std::uint8_t>(~OverwriteBits);
    if (choice == "ask")
        return kept | 8;
    if (choice == "older")
        return kept | 1;
    if (choice == "never")
        return kept | 4;
    return kept; // always
}

void addPasswordOptions(CLI::App* command, PasswordSource& password)
{
    CLI::Option* prompt =
        command->add_flag("--password-prompt", password.prompt, "ask for the password on the terminal");
    command->add_option("--password-env", password.environment, "take the password from this environment variable")
        ->excludes(prompt);
}

// Specifications stay relative to the base folder; an absolute host path
// becomes its path text.
std::vector<std::string> specTexts(const std::vector<std::string>& arguments)
{
    std::vector<std::string> texts;
    for (const std::string& argument : arguments)
        texts.push_back(argument.starts_with('/') ? pathTextOfArgument(argument) : argument);
    return texts;
}

} // namespace

int main(int argc, char** argv)
{
    CLI::App cli{"qvnzip: list, add to and extract ZIP archives through the qvnlink archive component.\n"
                 "Paths are host paths or Windows path texts (C:\\data) of the drive map."};
    cli.require_subcommand(1);
    std::optional<std::string> config;
    cli.add_option("--config", config, "settings file holding the drive map (default as qvnlink)");

    std::string archive;
    CLI::App* list = cli.add_subcommand("list", "list the entries of an archive");
    list->add_option("ARCHIVE", archive)->required();

    AddRequest add;
    std::string base;
    int addOptions = 2;
    bool recurse = false;
    bool folderEntries = false;
    PasswordSource addPassword;
    std::vector<std::string> specs;
    CLI::App* addCommand = cli.add_subcommand("add", "add files to an archive (created when missing)");
    addCommand->add_option("ARCHIVE", archive)->required();
    addCommand->add_option("--base", base, "folder the specifications are relative to");
    addCommand->add_option("--options", addOptions, "AddOptions bits (default 2)")->check(CLI::Range(0, 255));
    addCommand->add_flag("--recurse", recurse, "walk subfolders (bit 2)");
    addCommand->add_flag("--dir-entries", folderEntries, "store entries for folders (bit 4)");
    addPasswordOptions(addCommand, addPassword);
    addCommand->add_option("SPEC", specs, "file names or wildcards (default *.*)");

    ExtractRequest extract;
    std::string destination;
    int extractOptions = 1;
    std::optional<std::string> overwrite;
    PasswordSource extractPassword;
    std::vector<std::string> members;
    CLI::App* extractCommand = cli.add_subcommand("extract", "extract files from an archive");
    extractCommand->add_option("ARCHIVE", archive)->required();
    extractCommand->add_option("--dest", destination, "destination folder (default: the archive's folder)");
    extractCommand->add_option("--options", extractOptions, "ExtractOptions bits (default 1)")
        ->check(CLI::Range(0, 255));
    extractCommand->add_option("--overwrite", overwrite, "existing files: ask, always, older or never")
        ->check(CLI::IsMember({"ask", "always", "older", "never"}));
    addPasswordOptions(extractCommand, extractPassword);
    extractCommand->add_option("MEMBER", members, "names or wildcards of the members (default all)");

    CLI11_PARSE(cli, argc, argv);

    InterruptibleUi ui("qvnzip", std::cin, std::cout, std::cerr, qvn::ui::standardInputIsTerminal());
    std::ostream* rateReport = qvn::platform::isTerminal(qvn::platform::StandardStream::Error) ? &std::cerr : nullptr;
    try {
        qvn::platform::setDriveMap(qvn::settings::Settings::load(qvn::settings::Settings::locate(config)).driveMap());
        const std::string archiveText = pathTextOfArgument(archive);
        if (list->parsed())
            return listArchive(ui, archiveText, std::cout);
        if (addCommand->parsed()) {
            add.archive = archiveText;
            add.baseDir = base.empty() ? std::string() : pathTextOfArgument(base);
            add.options = static_cast<std::uint8_t>(addOptions | (recurse ? RecurseBit : 0) |
                                                    (folderEntries ? FolderEntriesBit : 0));
            add.specs = specTexts(specs);
            add.password = readPassword(addPassword, std::cin, std::cerr);
            ui.catchInterrupts();
            return addFiles(ui, add, std::cerr, rateReport);
        }
        extract.archive = archiveText;
        extract.destination = destination.empty() ? std::string() : pathTextOfArgument(destination);
        extract.options = static_cast<std::uint8_t>(extractOptions);
        if (overwrite)
            extract.options = withOverwrite(extract.options, *overwrite);
        extract.members = members;
        extract.password = readPassword(extractPassword, std::cin, std::cerr);
        ui.catchInterrupts();
        return extractFiles(ui, extract, std::cerr, rateReport);
    } catch (const std::exception& error) {
        std::cerr << "qvnzip: " << error.what() << '\n';
        return Failed;
    }
}
