#include "app/FolderBackup.h"

#include <cstdio>
#include <exception>
#include <vector>

#include "app/BackupFolders.h"
#include "app/Scramble.h"
#include "app/SecretText.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/LocalTime.h"
#include "zip/SkipReasons.h"
#include "zip/TZip.h"

namespace qvn::app {

namespace {

constexpr const char* testFolder = "D:\\ProjQLM\\tzip\\test2021\\viza";
constexpr const char* testArchive = "D:\\ProjQLM\\tzip\\test2021\\7.zip";
constexpr std::uint8_t folderAddOptions = 20;   // walk subfolders, keep folder entries
constexpr std::uint8_t restoreExtractOptions = 17; // overwrite older files, recreate folders

constexpr std::size_t namedSkips = 3; // the skipped files a log line names

// "2 skipped: a.lnk (a link), big.iso (over 2 GiB)": the files the run left
// out, those of the codes that count against a backup (not found, kept and
// the like do not).
std::string skippedFiles(const zip::TZip& zip)
{
    std::string line = std::to_string(zip.SkipCodeCount()) + " skipped:";
    std::size_t named = 0;
    for (const zip::SkippedFile& skipped : zip.LastRun().SkippedFiles) {
        if (!zip::SkipCountsAsFailure(skipped.Value))
            continue;
        if (named++ == namedSkips) {
            line += ", ...";
            break;
        }
        line += (named == 1 ? " " : ", ") + skipped.Name + " (" + zip::SkipReasonText(skipped.Value) + ")";
    }
    return line;
}

BackupFailure archiveFolder(ui::UiServices& ui, const std::string& folder, const std::string& archive,
                            const std::optional<std::string>& password)
{
    // The add makes the folder current; the program does not stay in it, so
    // that the folder can be renamed or removed meanwhile.
    const platform::CurrentDirGuard returnAfterwards;
    try {
        zip::TZip zip(ui);
        zip.OpenZipFile(archive);
        zip.AddBaseDir = folder;
        zip.FileSpecs.push_back("*.*");
        if (password)
            zip.SetPassword(*password);
        zip.AddOptions = folderAddOptions;
        const std::int32_t added = zip.Add();
        if (zip.CancelRequested())
            return "cancelled";
        if (zip.EOCH.ThisDiskNumber > 0)
            return "the archive is spread over several disks";
        if (added == 0 && !platform::directoryExists(folder))
            return "the folder does not exist";
        if (zip.SkipCodeCount() > 0)
            return skippedFiles(zip);
        return std::nullopt;
    } catch (const std::exception& error) {
        // One line of the log, with the system's reason.
        return oneLineDescription(error);
    }
}

// The folder's line in the log: the folder, and why it failed when it did.
std::string memoLine(const std::string& folder, const BackupFailure& failure)
{
    return failure ? folder + " -- " + *failure : folder;
}

// One folder of a backup loop: archive, pump messages, log. True when the
// loop goes on: "stop" is not ticked and the main window was not closed.
bool backUpOne(ui::UiServices& ui, BackupPanel& panel, const std::string& folder, const std::string& archive,
               bool& allArchived)
{
    const BackupFailure failure = ZipFolderPlain(ui, folder, archive);
    allArchived = allArchived && !failure;
    ui.processMessages();
    panel.appendMemoLine(memoLine(folder, failure));
    return !panel.stopTicked() && !ui.closing();
}

std::string archivePassword(const TestFolderSettings& settings)
{
    return descrambled(settings.scramble, settings.archive.password);
}

} // namespace

BackupFailure ZipFolder(ui::UiServices& ui, const std::string& folder, const std::string& archive,
                        const std::string& password)
{
    return archiveFolder(ui, folder, archive, password);
}

BackupFailure ZipFolderPlain(ui::UiServices& ui, const std::string& folder, const std::string& archive)
{
    return archiveFolder(ui, folder, archive, std::nullopt);
}

void UnzipAndDelete(ui::UiServices& ui, const std::string& archive, const std::string& destination,
                    const std::string& password)
{
    const platform::CurrentDirGuard returnAfterwards; // the extract makes the destination current
    zip::TZip zip(ui);
    zip.OpenZipFile(archive);
    zip.ExtractOptions = restoreExtractOptions;
    zip.ExtractBaseDir = destination;
    zip.SetPassword(password);
    const std::int32_t extracted = zip.Extract();
    // The archive is the only good copy until every entry came back: a
    // cancelled run, or any entry skipped for a password, damage or an
    // unwritable file, keeps it.
    if (!zip.CancelRequested() && zip.SkipCodeCount() == 0 && extracted > 0)
        platform::deleteFile(archive);
}

std::string backupArchiveName(const std::string& folder)
{
    std::string path = folder;
    if (!path.empty() && path.back() == '\\')
        path.pop_back();
    const auto separator = path.find_last_of('\\');
    const std::string last = separator == std::string::npos ? path : path.substr(separator + 1);
    return backupFolder + last + ".zip";
}

bool backUpTickedFolders(ui::UiServices& ui, BackupPanel& panel)
{
    panel.selectItem(0);
    const int count = panel.itemCount();
    bool allArchived = true;
    for (int index = 0; index < count; ++index) {
        if (!panel.itemChecked(index))
            continue;
        const std::string folder = panel.itemText(index);
        if (!backUpOne(ui, panel, folder, backupArchiveName(folder), allArchived))
            break;
    }
    return allArchived;
}

bool backUpFixedFolders(ui::UiServices& ui, BackupPanel& panel)
{
    const std::vector<std::string>& folders = backupFolderList();
    bool allArchived = true;
    for (std::size_t step = 0; step < 10; ++step)
        if (!backUpOne(ui, panel, folders[step], backupArchiveName(folders[step]), allArchived))
            break;
    return allArchived;
}

void archiveTestFolder(ui::UiServices& ui, const TestFolderSettings& settings)
{
    const SecretText password(archivePassword(settings));
    ZipFolder(ui, testFolder, testArchive, password.get());
}

std::tm localTimeNow()
{
    return platform::localTime(std::time(nullptr));
}

std::string copyStamp(const std::tm& time)
{
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%d%02d%02d%d%d", time.tm_year + 1900, time.tm_mon + 1, time.tm_mday,
                  time.tm_hour, time.tm_min);
    return stamp;
}

void restoreTestFolder(ui::UiServices& ui, const TestFolderSettings& settings, const LocalClock& clock)
{
    const SecretText password(archivePassword(settings));
    const std::string destination = std::string(testFolder) + "_old" + copyStamp(clock()) + "\\";
    CopyFolder(ui, std::string(testFolder) + "\\", destination);
    UnzipAndDelete(ui, testArchive, testFolder, password.get());
}

} // namespace qvn::app
