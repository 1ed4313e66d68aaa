#include "zipcli/ZipCommands.h"

#include <cerrno>
#include <cstdio>
#include <ostream>

#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "zip/SkipReasons.h"
#include "zip/TZip.h"
#include "zipcli/RateReport.h"

namespace qvn::zipcli {

namespace {

std::string methodName(std::uint16_t method)
{
    switch (method) {
    case 0:
        return "Stored";
    case 8:
        return "Deflate";
    default:
        return "m" + std::to_string(method);
    }
}

std::string entryLine(const zip::TFileInfo& info)
{
    char line[96];
    std::snprintf(line, sizeof line, "%10u %10u  %-7s %c  %08x  ", info.UncompressedSize, info.CompressedSize,
                  methodName(info.CompressionMethod).c_str(), info.Encrypted ? '*' : '-', info.Crc32);
    return line + info.FileName;
}

// list and extract read an archive; they do not create one.
void requireArchive(const std::string& archive)
{
    if (!platform::fileExists(archive))
        throw platform::FileError("Cannot open file \"" + archive + "\". " + systemErrorMessage(ENOENT), ENOENT,
                                  archive);
}

// How a run ended, from what the component kept of it; every skipped file
// is told with its reason.
ExitStatus outcomeOf(const zip::TZip& zip, std::ostream& errors)
{
    for (const zip::TZip::SkippedFile& skipped : zip.SkippedFiles)
        errors << "qvnzip: skipped \"" << skipped.Name << "\": " << zip::SkipReasonText(skipped.Value) << '\n';
    if (zip.CancelRequested)
        return Cancelled;
    return zip.SkippedCount > 0 ? FilesSkipped : AllProcessed;
}

} // namespace

ExitStatus listArchive(ui::UiServices& ui, const std::string& archive, std::ostream& out)
{
    requireArchive(archive);
    zip::TZip zip(ui);
    zip.OpenZipFile(archive);
    std::uint64_t size = 0;
    std::uint64_t compressed = 0;
    out << "    Length Compressed  Method  Enc  CRC-32    Name\n";
    for (const zip::TFileInfo& info : zip.FileInfos) {
        out << entryLine(info) << '\n';
        size += info.UncompressedSize;
        compressed += info.CompressedSize;
    }
    out << zip.FileInfos.size() << " entries, " << size << " bytes (" << compressed << " compressed)\n";
    return AllProcessed;
}

ExitStatus addFiles(ui::UiServices& ui, const AddRequest& request, std::ostream& errors, std::ostream* rateReport)
{
    zip::TZip zip(ui);
    const RateReport rate(zip);
    zip.OpenZipFile(request.archive);
    zip.SetPassword(request.password);
    zip.AddBaseDir = request.baseDir;
    zip.AddOptions = request.options;
    zip.FileSpecs = request.specs.empty() ? std::vector<std::string>{"*.*"} : request.specs;
    zip.Add();
    if (rateReport != nullptr)
        *rateReport << rate.summary() << '\n';
    // A multi-disk archive is refused with a message.
    if (zip.EOCH.ThisDiskNumber > 0)
        return Failed;
    return outcomeOf(zip, errors);
}

ExitStatus extractFiles(ui::UiServices& ui, const ExtractRequest& request, std::ostream& errors,
                        std::ostream* rateReport)
{
    requireArchive(request.archive);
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
    return outcomeOf(zip, errors);
}

} // namespace qvn::zipcli
