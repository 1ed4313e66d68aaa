#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "settings/Settings.h"
#include "ui/UiServices.h"

namespace qvn::test {

// Settings for the operator's commands: the challenge "digits 2 to 4 of the
// number shown, times 3", scramble constants, and the vendor's FTP account
// (user "qvn") on 127.0.0.1 at a port, stored scrambled. extra is appended.
settings::Settings operatorSettings(std::uint16_t ftpPort, const std::optional<std::string>& password,
                                    const std::string& extra = {});

// The INI text of operatorSettings, to extend.
std::string operatorSettingsText(std::uint16_t ftpPort, const std::optional<std::string>& password);

// Hex of a value scrambled with the constants of operatorSettings.
std::string scrambledHex(const std::string& plain);

// The answer that passes the challenge of operatorSettings.
std::optional<std::string> rightAnswer(const ui::InputBoxRequest& box);

} // namespace qvn::test
