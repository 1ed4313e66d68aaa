#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "ui/UiServices.h"

// The commands of qvnzip over the archive component. Paths are path texts
// (see pathTextOfArgument); results are the program's exit statuses.
namespace qvn::zipcli {

enum ExitStatus : int {
    AllProcessed = 0,
    FilesSkipped = 1, // some entries or files were not processed, beyond those the options left out
    Failed = 2,       // an error, its message on the error stream
    Cancelled = 3,
    Interrupted = 130, // Ctrl-C, as a shell reports a process ended by it
};

struct AddRequest {
    std::string archive;
    std::string baseDir;
    std::uint8_t options = 2;
    std::int32_t level = 9;
    std::vector<std::string> specs; // empty: "*.*"
    std::string password;
    std::int32_t lockWaitSeconds = 30; // while another run adds to the archive
};

struct ExtractRequest {
    std::string archive;
    std::string destination;
    std::uint8_t options = 1;
    std::vector<std::string> members; // empty: all
    std::string password;
};

struct TestRequest {
    std::string archive;
    std::vector<std::string> members; // empty: all
    std::string password;
    std::string shownArchive; // the archive as the closing line names it (empty: archive)
};

// The directory, as writeListing shows it.
ExitStatus listArchive(ui::UiServices& ui, const std::string& archive, bool verbose, std::ostream& out);
// Each run writes one line to errors for every file or entry it skipped for a
// reason the options did not choose, with the reason, and closes, when
// rateReport is given, with a line there: the files, the bytes and the rate.
// A run that fails raises its error.
ExitStatus addFiles(ui::UiServices& ui, const AddRequest& request, std::ostream& errors, std::ostream* rateReport);
ExitStatus extractFiles(ui::UiServices& ui, const ExtractRequest& request, std::ostream& errors,
                        std::ostream* rateReport);
// Reads every chosen member through the extract engine and writes nothing:
// one line per member that fails ("name": reason) and a closing line.
ExitStatus testArchive(ui::UiServices& ui, const TestRequest& request, std::ostream& out);

} // namespace qvn::zipcli
