#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "settings/Settings.h"
#include "ui/UiServices.h"

namespace qvn::app {

// What the backup loops use of the developer panel: the folder list with its
// check marks, the "stop" box and the log.
class BackupPanel {
public:
    virtual int itemCount() const = 0;
    virtual std::string itemText(int index) const = 0;
    virtual bool itemChecked(int index) const = 0;
    virtual void selectItem(int index) = 0;
    virtual bool stopTicked() const = 0;
    virtual void appendMemoLine(const std::string& line) = 0;

protected:
    ~BackupPanel() = default;
};

// Why a folder was not archived completely; nullopt when it was.
using BackupFailure = std::optional<std::string>;

// Archives a folder's files and subfolders into an archive (opened, or
// created when missing), the new entries encrypted with the password. Reports
// nothing itself; gives the reason when the folder was not archived
// completely: an error, a cancel, or the files the run skipped.
BackupFailure ZipFolder(ui::UiServices& ui, const std::string& folder, const std::string& archive,
                        const std::string& password);
// The same without a password.
BackupFailure ZipFolderPlain(ui::UiServices& ui, const std::string& folder, const std::string& archive);

// Restores an archive into a folder, overwriting only older files, and
// deletes the archive once every entry came back. Errors pass to the caller.
void UnzipAndDelete(ui::UiServices& ui, const std::string& archive, const std::string& destination,
                    const std::string& password);

// Copies a folder's files and subfolders into a destination folder, created
// as needed; asks before replacing a file: Yes, Yes to all, No (keep it and
// go on), Cancel. True when the copy completed.
bool CopyFolder(ui::UiServices& ui, const std::string& source, const std::string& destination);

// The archive a folder is backed up to: "D:\zZipBackup\<last component>.zip".
std::string backupArchiveName(const std::string& folder);

// Archives every ticked folder of the panel; logs each one, with the reason
// when it failed; ends after the folder during which "stop" got ticked (or the
// main window was closed).
// True when every folder it reached was archived.
bool backUpTickedFolders(ui::UiServices& ui, BackupPanel& panel);
// The same over the fixed list of ten folders, whatever is ticked.
bool backUpFixedFolders(ui::UiServices& ui, BackupPanel& panel);

// The settings of the two test buttons: the archive password, scrambled, and
// the constants that descramble it.
struct TestFolderSettings {
    const settings::Setting<settings::ScrambleConstants>& scramble;
    const settings::ArchiveSection& archive;
};

// Archives the test folder with the archive password.
void archiveTestFolder(ui::UiServices& ui, const TestFolderSettings& settings);

using LocalClock = std::function<std::tm()>;
std::tm localTimeNow();
// "2021030795" at 09:05 on 7 March 2021: year, month and day in two digits,
// hour and minute without leading zeros.
std::string copyStamp(const std::tm& time);
// Keeps a time-stamped copy of the test folder, then restores the folder from
// its archive.
void restoreTestFolder(ui::UiServices& ui, const TestFolderSettings& settings, const LocalClock& clock = localTimeNow);

} // namespace qvn::app
