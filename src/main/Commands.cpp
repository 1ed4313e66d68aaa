#include "main/Commands.h"

#include <istream>
#include <ostream>

#include "app/Application.h"
#include "app/OperatorCommands.h"
#include "app/Scramble.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "transfer/FtpTransfers.h"
#include "settings/Settings.h"

namespace qvn::commands {

int scrambleFromInput(ui::UiServices& ui, const std::optional<std::string>& config, std::istream& in,
                      std::ostream& out)
{
    const bool done = app::runGuarded(ui, [&] {
        const settings::Settings settings = settings::Settings::load(settings::Settings::locate(config));
        const settings::ScrambleConstants constants = settings.scrambleConstants();
        std::string value;
        std::getline(in, value);
        if (!value.empty() && value.back() == '\r')
            value.pop_back();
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
    platform::setDriveMap(settings.driveMap());
    return settings;
}

std::string pathTextArgument(const std::string& argument)
{
    const bool isPathText = argument.size() >= 3 && argument[1] == ':' && (argument[2] == '\\' || argument[2] == '/');
    return isPathText ? argument : platform::pathTextOf(argument);
}

namespace {

app::OperatorContext terminalContext(ui::UiServices& ui, const settings::Settings& settings)
{
    return {ui, settings, [&ui, &settings] {
                return std::make_unique<transfer::FtpTransfers>(ui, transfer::ftpConnectionOptions(settings));
            }};
}

} // namespace

int sendFile(ui::UiServices& ui, const settings::Settings& settings, const std::string& clientName)
{
    bool sent = false;
    app::runGuarded(ui, [&] {
        std::string storedClientName;
        sent = app::Button1Click(terminalContext(ui, settings), clientName, storedClientName);
    });
    return sent ? 0 : 1;
}

int fetchFiles(ui::UiServices& ui, const settings::Settings& settings)
{
    bool fetched = false;
    app::runGuarded(ui, [&] { fetched = app::Button5Click(terminalContext(ui, settings)); });
    return fetched ? 0 : 1;
}

} // namespace qvn::commands
