#include "zipcli/ZipCommands.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <iterator>
#include <ostream>
#include <string_view>

#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "zip/PathUtils.h"
#include "zip/SkipReasons.h"
#include "zip/TZip.h"
#include "zipcli/Listing.h"
#include "zipcli/RateReport.h"

namespace qvn::zipcli {

namespace {

using Failures = std::vector<zip::SkippedFile>;

// list, extract and test read an archive; they do not create one.
void requireArchive(const std::string& archive)
{
    if (!platform::fileExists(archive))
        throw platform::FileError("Cannot open file \"" + archive + "\". " + systemErrorMessage(ENOENT), ENOENT,
                                  archive);
}

// The files of the run skipped for a reason the options did not choose.
Failures failuresOf(const zip::TZip& zip)
{
    Failures failures;
    std::ranges::copy_if(zip.LastRun().SkippedFiles, std::back_inserter(failures),
                         [](const zip::SkippedFile& skipped) { return !zip::SkipWasChosen(skipped.Value); });
    return failures;
}

// A skipped name as the user gave it: the component made specifications
// absolute against the base folder, which the user did not type.
std::string_view shownName(std::string_view name, std::string_view baseFolder)
{
    if (!baseFolder.empty() && name.starts_with(baseFolder))
        name.remove_prefix(baseFolder.size());
    return name;
}

// One line per failure: the prefix, the name in quotes and the reason.
void writeFailures(const Failures& failures, std::string_view prefix, std::ostream& out,
                   std::string_view baseFolder = {})
{
    for (const zip::SkippedFile& skipped : failures)
        out << prefix << '"' << shownName(skipped.Name, baseFolder) << "\": " << zip::SkipReasonText(skipped.Value)
            << '\n';
}

// How a run ended, from what the component kept of it and its failures.
ExitStatus outcomeOf(const zip::TZip& zip, const Failures& failures)
{
    if (zip.CancelRequested())
        return Cancelled;
    return failures.empty() ? AllProcessed : FilesSkipped;
}

// Every failure of an add or an extract on errors, and how the run ended.
ExitStatus reportedOutcomeOf(const zip::TZip& zip, std::ostream& errors, std::string_view baseFolder = {})
{
    const Failures failures = failuresOf(zip);
    writeFailures(failures, "qvnzip: skipped ", errors, baseFolder);
    return outcomeOf(zip, failures);
}

} // namespace

ExitStatus listArchive(ui::UiServices& ui, const std::string& archive, bool verbose, std::ostream& out)
{
    requireArchive(archive);
    zip::TZip zip(ui);
    zip.OpenZipFile(archive);
    writeListing(zip, verbose, out);
    return AllProcessed;
}

ExitStatus addFiles(ui::UiServices& ui, const AddRequest& request, std::ostream& errors, std::ostream* rateReport)
{
    const platform::CurrentDirGuard returnAfterwards; // the add makes its base folder current
    zip::TZip zip(ui);
    const RateReport rate(zip);
    zip.OpenZipFile(request.archive);
    zip.SetPassword(request.password);
    zip.AddBaseDir = request.baseDir;
    zip.AddOptions = request.options;
    zip.AddLevel = request.level;
    zip.LockWait = std::chrono::seconds(request.lockWaitSeconds);
    zip.FileSpecs = request.specs.empty() ? std::vector<std::string>{"*.*"} : request.specs;
    zip.Add();
    if (rateReport != nullptr)
        *rateReport << rate.summary() << '\n';
    // A multi-disk archive is refused with a message.
    if (zip.EOCH.ThisDiskNumber > 0)
        return Failed;
    return reportedOutcomeOf(zip, errors, zip::AddTrailingBackslash(request.baseDir));
}

ExitStatus extractFiles(ui::UiServices& ui, const ExtractRequest& request, std::ostream& errors,
                        std::ostream* rateReport)
{
    requireArchive(request.archive);
    const platform::CurrentDirGuard returnAfterwards; // the extract makes its destination current
    zip::TZip zip(ui);
    const RateReport rate(zip);
    zip.OpenZipFile(request.archive);
    zip.SetPassword(request.password);
    zip.ExtractBaseDir = request.destination;
    zip.ExtractOptions = request.options;
    zip.FileSpecs = request.members;
    zip.Extract();
    if (rateReport != nullptr)
        *rateReport << rate.summary() << '\n';
    // A multi-disk archive and a missing destination are refused with a
    // message.
    if (zip.EOCH.ThisDiskNumber > 0 ||
        (!request.destination.empty() && !platform::directoryExists(request.destination)))
        return Failed;
    return reportedOutcomeOf(zip, errors);
}

ExitStatus testArchive(ui::UiServices& ui, const TestRequest& request, std::ostream& out)
{
    requireArchive(request.archive);
    const platform::CurrentDirGuard returnAfterwards; // the run makes its destination current
    zip::TZip zip(ui);
    zip.OpenZipFile(request.archive);
    zip.SetPassword(request.password);
    zip.ExtractTestOnly = true;
    zip.FileSpecs = request.members;
    const std::int32_t passed = zip.Extract();
    if (zip.EOCH.ThisDiskNumber > 0)
        return Failed;
    const Failures failures = failuresOf(zip);
    writeFailures(failures, "", out);
    const ExitStatus status = outcomeOf(zip, failures);
    const std::string& archive = request.shownArchive.empty() ? request.archive : request.shownArchive;
    if (status == Cancelled)
        out << "Test cancelled after " << passed << " good entries.\n";
    else if (status == FilesSkipped)
        out << failures.size() << " failed, " << passed << " good, in " << archive << ".\n";
    else
        out << "No errors in " << passed << " entries of " << archive << ".\n";
    return status;
}

} // namespace qvn::zipcli
