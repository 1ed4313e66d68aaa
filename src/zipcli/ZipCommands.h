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
    FilesSkipped = 1,
    Failed = 2, // an error, its message on the error stream
    Cancelled = 3,
};

struct AddRequest {
    std::string archive;
    std::string baseDir;
    std::uint8_t options = 2;
    std::vector<std::string> specs; // empty: "*.*"
    std::string password;
};

struct ExtractRequest {
    std::string archive;
    std::string destination;
    std::uint8_t options = 1;
    std::vector<std::string> members; // empty: all
    std::string password;
};

// One line per entry (sizes, method, encrypted flag, CRC, name) and a summary.
ExitStatus listArchive(ui::UiServices& ui, const std::string& archive, std::ostream& out);
// Each run writes one line to errors for every file it skipped, with the
// reason, and closes, when rateReport is given, with a line there: the
// files, the bytes and the rate. A run that fails raises its error.
ExitStatus addFiles(ui::UiServices& ui, const AddRequest& request, std::ostream& errors, std::ostream* rateReport);
ExitStatus extractFiles(ui::UiServices& ui, const ExtractRequest& request, std::ostream& errors,
                        std::ostream* rateReport);

} // namespace qvn::zipcli
