/*
 * Runs the command line of qvnzip: it declares the options, parses them into local variables,
 * turns these into a request for one command and returns that command's status. The drive map is
 * loaded before any path is converted, because the conversion goes through it. The password is
 * read before interrupts are caught, and only then does the run start. Errors raised after parsing
 * meet in one handler, which prints a single line with the paths as the user typed them.
 */
#include <CLI/CLI.hpp>

#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "ProjectVersion.h"
#include "platform/DriveMap.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/Terminal.h"
#include "settings/Settings.h"
#include "zipcli/InterruptibleUi.h"
#include "zipcli/OptionFlags.h"
#include "zipcli/PasswordSource.h"
#include "zipcli/PathArgument.h"
#include "zipcli/ZipCommands.h"

namespace {

using namespace qvn::zipcli;

const char* const Examples = R"(Examples:
  qvnzip add -r backup.zip Documents          Documents and everything below it
  qvnzip add -u -r backup.zip Documents       again later: only new and changed files
  qvnzip add --level 0 photos.zip '*.jpg'     stored as they are, no compression
  qvnzip add --level 12 -r archive.zip data   the smallest archive, at many times the time
  qvnzip list -v backup.zip                   dates, attributes, encryption, comments
  qvnzip test backup.zip                      every entry read and checked, nothing written
  qvnzip extract backup.zip -d /srv/restore   the stored folders recreated there
  qvnzip extract -j -n backup.zip '*.txt'     the text files, flat, existing files kept
  PW=secret qvnzip add --password-env PW locked.zip report.pdf

Exit status: 0 done; 1 some entries or files skipped, each named; 2 an error;
3 cancelled; 130 interrupted by Ctrl-C (a cancelled add leaves the archive as
it was).)";

// The prompt flag is created first because the other option needs its pointer to exclude it. The
// parser writes into password later, so the caller's object has to live until parsing is done.
void addPasswordOptions(CLI::App* command, PasswordSource& password)
{
    CLI::Option* prompt =
        command->add_flag("--password-prompt", password.prompt, "ask for the password on the terminal");
    command->add_option("--password-env", password.environment, "take the password from this environment variable")
        ->excludes(prompt);
}

// Flags of which at most one may be given.
void excludeEachOther(const std::vector<CLI::Option*>& options)
{
    // Goes through every ordered pair, so four options make 12 calls. An option is not paired with
    // itself, as it could then never be used.
    for (CLI::Option* option : options)
        for (CLI::Option* other : options)
            if (option != other)
                option->excludes(other);
}

// A folder argument as a path text; the working folder when none is given.
std::string folderText(const std::string& argument)
{
    return argument.empty() ? qvn::platform::getCurrentDir() : pathTextOfArgument(argument);
}

// Specifications stay relative to the base folder; an absolute host path
// becomes its path text.
std::vector<std::string> specTexts(const std::vector<std::string>& arguments)
{
    // Only a leading slash marks a host path to convert: "/srv/a.txt" is rewritten, while
    // "docs/a.txt" and "C:\data\a.txt" pass unchanged.
    std::vector<std::string> texts;
    for (const std::string& argument : arguments)
        texts.push_back(argument.starts_with('/') ? pathTextOfArgument(argument) : argument);
    return texts;
}

// The status of a run that the user may have interrupted.
int statusOf(ExitStatus status, const InterruptibleUi& ui)
{
    // Only a cancelled run changes its status. A run that finished in spite of Ctrl-C keeps its
    // own, and one cancelled without Ctrl-C stays at 3.
    return status == Cancelled && ui.interrupted() ? Interrupted : status;
}

} // namespace

int main(int argc, char** argv)
{
    CLI::App cli{"qvnzip: list, test, add to and extract ZIP archives through the qvnlink archive component.\n"
                 "Paths are host paths or Windows path texts (C:\\data) of the drive map."};
    cli.footer(Examples);
    cli.set_version_flag("--version", "qvnzip " QVN_VERSION_TEXT, "print the version and exit");
    // Exactly one command is accepted. The commands can therefore share the archive and members
    // variables, and the code after the parse can take test as the remaining case.
    cli.require_subcommand(1);
    std::optional<std::string> config;
    cli.add_option("--config", config, "settings file holding the drive map (default as qvnlink)");

    std::string archive;
    bool verbose = false;
    CLI::App* list = cli.add_subcommand("list", "list the entries of an archive");
    list->add_option("ARCHIVE", archive)->required();
    list->add_flag("-v,--verbose", verbose, "also dates, attributes, encryption and comments");

    AddFlags addFlags;
    std::string base;
    int level = 9;
    PasswordSource addPassword;
    std::vector<std::string> specs;
    CLI::App* add = cli.add_subcommand("add", "add files to an archive (created when missing)");
    add->add_option("ARCHIVE", archive)->required();
    add->add_option("--base", base, "folder the names are taken relative to (default: the working folder)");
    CLI::Option* recurse = add->add_flag("-r,--recurse", addFlags.recurse, "walk the folders below too");
    CLI::Option* update = add->add_flag("-u,--update", addFlags.update, "add new files; replace only older entries");
    CLI::Option* freshen =
        add->add_flag("-f,--freshen", addFlags.freshen, "replace only older entries; add no new files");
    add->add_flag("-D,--no-dir-entries", addFlags.noDirEntries, "store no entries for folders");
    add->add_flag("--hidden", addFlags.hidden, "add hidden files too (names starting with a dot)");
    // The two contradict each other in the option bits: addOptionsOf clears bit 2 for this flag,
    // the bit that recurse sets.
    add->add_flag("-j,--junk-paths", addFlags.junkPaths, "store names without their folders")->excludes(recurse);
    add->add_flag("-o,--latest-time", addFlags.latestTime, "give the archive the time of its newest entry");
    add->add_option("--level", level,
                    "compression: 0 stores, 1 fastest to 9 (default); 10 to 12 about 2% smaller than 9 "
                    "at 8 to 14 times its time")
        ->check(CLI::Range(0, 12));
    // The range keeps the number within the one byte that addOptionsOf makes of it. Named flags
    // given as well are applied on top: 24 with -u gives 26.
    add->add_option("--options", addFlags.options, "AddOptions bits, for experts (default 24)")
        ->check(CLI::Range(0, 255));
    std::int32_t lockWait = 30;
    add->add_option("--lock-wait", lockWait,
                    "seconds to wait while another run adds to the same archive (default 30); then the add fails")
        ->check(CLI::Range(0, 3600));
    // Together they would set bits 0 and 1 both, and bit 0 freshens only without bit 1.
    excludeEachOther({update, freshen});
    addPasswordOptions(add, addPassword);
    add->add_option("SPEC", specs, "files, folders or wildcards (default *.*)");

    ExtractFlags extractFlags;
    std::string destination;
    PasswordSource extractPassword;
    std::vector<std::string> members;
    CLI::App* extract = cli.add_subcommand("extract", "extract files from an archive");
    extract->add_option("ARCHIVE", archive)->required();
    extract->add_option("-d,--dest", destination, "destination folder (default: the working folder)");
    // Each of these picks what happens to an existing file, and extractOptionsOf can keep just one
    // choice, so a second one is refused here and not silently dropped.
    excludeEachOther({
        extract->add_flag("-o,--overwrite", extractFlags.overwrite, "overwrite existing files without asking"),
        extract->add_flag("-n,--never-overwrite", extractFlags.never, "never overwrite existing files"),
        extract->add_flag("-u,--update", extractFlags.update, "extract missing files; replace only older ones"),
        extract->add_flag("-f,--freshen", extractFlags.freshen, "replace only older files; extract no new ones"),
    });
    extract->add_flag("-j,--junk-paths", extractFlags.junkPaths, "put every file in the destination itself");
    extract->add_option("--options", extractFlags.options, "ExtractOptions bits, for experts (default 24)")
        ->check(CLI::Range(0, 255));
    addPasswordOptions(extract, extractPassword);
    extract->add_option("MEMBER", members, "names or wildcards of the members (default all)");

    PasswordSource testPassword;
    CLI::App* test = cli.add_subcommand("test", "read and check every entry (CRC, sizes, password), write nothing");
    test->add_option("ARCHIVE", archive)->required();
    addPasswordOptions(test, testPassword);
    test->add_option("MEMBER", members, "names or wildcards of the members (default all)");

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // Help is printed with status 0; a command line in error ends as
        // every error does.
        return cli.exit(error) == 0 ? AllProcessed : Failed;
    }

    // Stands outside the try block because the handler below needs its typed names.
    InterruptibleUi ui("qvnzip", std::cin, std::cout, std::cerr, qvn::ui::standardInputIsTerminal());
    // The rate line is for someone watching: when the error stream is redirected, the null pointer
    // turns it off.
    std::ostream* rateReport = qvn::platform::isTerminal(qvn::platform::StandardStream::Error) ? &std::cerr : nullptr;
    try {
        // Must come before the first pathTextOfArgument, which writes host paths through this map.
        qvn::platform::setDriveMap(*qvn::settings::Settings::load(qvn::settings::Settings::locate(config)).drives);
        const std::string archiveText = pathTextOfArgument(archive);
        TypedNames& typed = ui.typedNames();
        typed.add(archiveText, archive);
        // A folder left out is not recorded, as there is no typed form to show in its place.
        for (const std::string* folder : {&base, &destination})
            if (!folder->empty())
                typed.add(folderText(*folder), *folder);
        // A listing needs no password and installs no interrupt handler, so Ctrl-C simply ends the
        // process.
        if (list->parsed())
            return listArchive(ui, archiveText, verbose, std::cout);
        if (add->parsed()) {
            // The values follow the order of AddRequest's fields and are evaluated in that order,
            // so a password prompt appears after the paths have been converted.
            AddRequest request{archiveText,      folderText(base), addOptionsOf(addFlags),
                               level,            specTexts(specs), readPassword(addPassword, std::cin, std::cerr),
                               lockWait};
            // Comes after the password has been read, so Ctrl-C at the prompt still ends the
            // program.
            ui.catchInterrupts();
            return statusOf(addFiles(ui, request, std::cerr, rateReport), ui);
        }
        if (extract->parsed()) {
            // Members are names inside the archive and are passed on as typed, without path
            // conversion.
            ExtractRequest request{archiveText, folderText(destination), extractOptionsOf(extractFlags), members,
                                   readPassword(extractPassword, std::cin, std::cerr)};
            ui.catchInterrupts();
            return statusOf(extractFiles(ui, request, std::cerr, rateReport), ui);
        }
        // The last field is the archive as typed, which the closing line of the test shows in
        // place of the path text.
        TestRequest request{archiveText, members, readPassword(testPassword, std::cin, std::cerr), archive};
        ui.catchInterrupts();
        return statusOf(testArchive(ui, request, std::cout), ui);
    } catch (const std::exception& error) {
        // Settings, password and run errors all arrive here.
        std::cerr << "qvnzip: " << ui.typedNames().shown(qvn::oneLineDescription(error)) << '\n';
        return Failed;
    }
}
