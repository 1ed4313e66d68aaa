/*
 * Runs the terminal modes and turns their results into exit statuses. Each mode does its work
 * inside app::runGuarded, and the result variable is declared outside the guarded call, so a
 * status can still be formed when an exception cuts the work short. loadSettings and
 * pathTextArgument have no guard of their own and leave exceptions to the caller. loadSettings has
 * to run before pathTextArgument, which may need the drive map it installs.
 */
#include "main/Commands.h"

#include <istream>
#include <ostream>

#include "app/Application.h"
#include "app/BackupFolders.h"
#include "app/FolderBackup.h"
#include "app/OperatorCommands.h"
#include "app/Scramble.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "settings/Settings.h"

namespace qvn::commands {

// The settings are loaded before the input is read, so a bad settings file is reported without
// consuming the value. Output is written only after the length check, so a failure there prints no
// partial result.
int scrambleFromInput(ui::UiServices& ui, const std::optional<std::string>& config, std::istream& in,
                      std::ostream& out)
{
    const bool done = app::runGuarded(ui, [&] {
        const settings::Settings settings = settings::Settings::load(settings::Settings::locate(config));
        const settings::ScrambleConstants constants = *settings.scramble;
        std::string value;
        std::getline(in, value);
        // Input with Windows line ends leaves a "\r" after getline, which would otherwise be
        // scrambled as part of the value.
        if (!value.empty() && value.back() == '\r')
            value.pop_back();
        // Counted in bytes after the line end is removed: 255 pass, 256 end with status 1.
        if (value.size() > 255)
            throw Error("A value of more than 255 characters cannot be stored.");
        out << settings::toHex(app::ScrambleString(value, constants.key, constants.multiplier, constants.addend))
            << '\n';
    });
    return done ? 0 : 1;
}

settings::Settings loadSettings(const std::optional<std::string>& config)
{
    settings::Settings settings = settings::Settings::load(settings::Settings::locate(config));
    platform::setDriveMap(*settings.drives);
    return settings;
}

// The drive form needs at least three characters with a slash third, so "c:" and "c:x" go through
// the drive map like a host path.
std::string pathTextArgument(const std::string& argument)
{
    const bool isPathText = argument.size() >= 3 && argument[1] == ':' && (argument[2] == '\\' || argument[2] == '/');
    if (!isPathText)
        return platform::pathTextOf(argument);
    // "c:/data/report.pdf" is "c:\data\report.pdf".
    std::string text = argument;
    for (char& c : text)
        if (c == '/')
            c = '\\';
    return text;
}

namespace {

// Success is looked at first, so a cancel flag does not matter once the command succeeded;
// unverified counts only together with success.
int exitStatus(const app::CommandOutcome& outcome)
{
    if (outcome.succeeded)
        return outcome.unverified ? UnverifiedStatus : 0;
    return outcome.cancelled ? InterruptedStatus : 1;
}

} // namespace

int sendFile(ui::UiServices& ui, const settings::Settings& settings, const std::string& clientName)
{
    app::CommandOutcome outcome;
    app::runGuarded(ui, [&] {
        // The send command hands back the client name through this; nothing here uses it
        // afterwards.
        std::string storedClientName;
        outcome = app::sendFileToVendor({ui, settings}, clientName, storedClientName);
    });
    return exitStatus(outcome);
}

int fetchFiles(ui::UiServices& ui, const settings::Settings& settings)
{
    app::CommandOutcome outcome;
    app::runGuarded(ui, [&] { outcome = app::fetchVendorFiles({ui, settings}); });
    return exitStatus(outcome);
}

namespace {

// The developer panel on a terminal: the folders all ticked, "stop" never
// ticked, the log printed.
class TerminalBackupPanel final : public app::BackupPanel {
public:
    TerminalBackupPanel(const std::vector<std::string>& folders, std::ostream& out) : folders_(folders), out_(out) {}
    int itemCount() const override { return static_cast<int>(folders_.size()); }
    std::string itemText(int index) const override { return folders_.at(static_cast<std::size_t>(index)); }
    bool itemChecked(int) const override { return true; }
    void selectItem(int) override {}
    bool stopTicked() const override { return false; }
    // std::endl flushes each line, so the log can be followed during a long backup.
    void appendMemoLine(const std::string& line) override { out_ << line << std::endl; }

private:
    const std::vector<std::string>& folders_;
    std::ostream& out_;
};

} // namespace

int backupFolders(ui::UiServices& ui, const std::vector<std::string>& folders, std::ostream& out)
{
    TerminalBackupPanel panel(folders.empty() ? app::backupFolderList() : folders, out);
    // Stays false when an exception ends the loop early, which gives status 1.
    bool allArchived = false;
    app::runGuarded(ui, [&] { allArchived = app::backUpTickedFolders(ui, panel); });
    return allArchived ? 0 : 1;
}

} // namespace qvn::commands
