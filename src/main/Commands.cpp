#include "main/Commands.h"

#include <istream>
#include <ostream>

#include "app/Application.h"
#include "app/Scramble.h"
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

} // namespace qvn::commands
