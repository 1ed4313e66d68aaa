#include "zipcli/ZipCommands.h"

#include <cerrno>
#include <ostream>

#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "zip/TZip.h"
#include "zipcli/Listing.h"
#include "zipcli/RateReport.h"
#include "zipcli/SkipReasons.h"

namespace qvn::zipcli {

namespace {

constexpr const char* SkippedPrefix = "qvnzip: skipped ";

// list, extract and test read an archive; they do not create one.
void requireArchive(const std::string& archive)
{
    if (!platform::fileExists(archive))
        throw platform::FileError("Cannot open file \"" + archive + "\". " + systemErrorMessage(ENOENT), ENOENT,
                                  archive);
}

// The skip notices of a run that the options did not ask for.
class Failures {
public:
    struct Entry {
        std::string name;
        std::string reason;
    };

    explicit Failures(zip::TZip& zip)
    {
        zip.OnZEDSkippedEvent = [this](zip::TZip&, const std::string& name, std::int32_t code,
                                       std::int32_t systemCode) {
            if (!skipWasChosen(code))
                entries_.push_back({name, skipReason(code, systemCode)});
        };
    }

    const std::vector<Entry>& entries() const { return entries_; }

    void write(std::ostream& out, const std::string& prefix) const
    {
        for (const Entry& entry : entries_)
            out << prefix << entry.name << ": " << entry.reason << '\n';
    }

private:
    std::vector<Entry> entries_;
};

// How a run ended, from what the component and the failures kept of it.
ExitStatus outcomeOf(const zip::TZip& zip, const Failures& failures)
{
    if (zip.CancelRequested)
        return Cancelled;
    return failures.entries().empty() ? AllProcessed : FilesSkipped;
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

ExitStatus addFiles(ui::UiServices& ui, const AddRequest& request, std::ostream& err, std::ostream* rateReport)
{
    zip::TZip zip(ui);
    const RateReport rate(zip);
    const Failures failures(zip);
    zip.OpenZipFile(request.archive);
    zip.SetPassword(request.password);
    zip.AddBaseDir = request.baseDir;
    zip.AddOptions = request.options;
    zip.AddLevel = request.level;
    zip.FileSpecs = request.specs.empty() ? std::vector<std::string>{"*.*"} : request.specs;
    zip.Add();
    failures.write(err, SkippedPrefix);
    if (rateReport != nullptr)
        *rateReport << rate.summary() << '\n';
    // A multi-disk archive is refused with a message.
    if (zip.EOCH.ThisDiskNumber > 0)
        return Failed;
    return outcomeOf(zip, failures);
}

ExitStatus extractFiles(ui::UiServices& ui, const ExtractRequest& request, std::ostream& err,
                        std::ostream* rateReport)
{
    requireArchive(request.archive);
    zip::TZip zip(ui);
    const RateReport rate(zip);
    const Failures failures(zip);
    zip.OpenZipFile(request.archive);
    zip.SetPassword(request.password);
    zip.ExtractBaseDir = request.destination;
    zip.ExtractOptions = request.options;
    zip.FileSpecs = request.members;
    zip.Extract();
    failures.write(err, SkippedPrefix);
    if (rateReport != nullptr)
        *rateReport << rate.summary() << '\n';
    // A multi-disk archive and a missing destination are refused with a
    // message.
    if (zip.EOCH.ThisDiskNumber > 0 ||
        (!request.destination.empty() && !platform::directoryExists(request.destination)))
        return Failed;
    return outcomeOf(zip, failures);
}

ExitStatus testArchive(ui::UiServices& ui, const TestRequest& request, std::ostream& out)
{
    requireArchive(request.archive);
    zip::TZip zip(ui);
    const Failures failures(zip);
    zip.OpenZipFile(request.archive);
    zip.SetPassword(request.password);
    zip.ExtractTestOnly = true;
    zip.FileSpecs = request.members;
    const std::int32_t passed = zip.Extract();
    if (zip.EOCH.ThisDiskNumber > 0)
        return Failed;
    failures.write(out, "");
    const ExitStatus status = outcomeOf(zip, failures);
    if (status == Cancelled)
        out << "Test cancelled after " << passed << " good entries.\n";
    else if (status == FilesSkipped)
        out << failures.entries().size() << " failed, " << passed << " good, in " << request.archive << ".\n";
    else
        out << "No errors in " << passed << " entries of " << request.archive << ".\n";
    return status;
}

} // namespace qvn::zipcli
