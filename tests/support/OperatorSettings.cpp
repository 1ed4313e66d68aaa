/*
 * Makes settings for a test operator whose FTP server is on loopback, with host, user and password
 * scrambled to hex, and answers the challenge that those settings define.
 */
#include "support/OperatorSettings.h"

#include "app/Scramble.h"

namespace qvn::test {

namespace {
// Must equal the numbers written under [Scramble] below, or the scrambled values would not read
// back.
constexpr std::uint16_t key = 4660, multiplier = 52845, addend = 22719;
}

std::string scrambledHex(const std::string& plain)
{
    return settings::toHex(app::ScrambleString(plain, key, multiplier, addend));
}

std::string operatorSettingsText(std::uint16_t ftpPort, const std::optional<std::string>& password)
{
    std::string text = "[Challenge]\nSliceStart = 2\nMultiplier = 3\n"
                       "[Scramble]\nKey = 4660\nMultiplier = 52845\nAddend = 22719\n"
                       "[Connection]\nFtpHost = " + scrambledHex("127.0.0.1") + "\nFtpUser = " + scrambledHex("qvn") +
                       "\nFtpPort = " + std::to_string(ftpPort) + "\n";
    if (password)
        text += "FtpPassword = " + scrambledHex(*password) + "\n";
    return text;
}

settings::Settings operatorSettings(std::uint16_t ftpPort, const std::optional<std::string>& password,
                                    const std::string& extra)
{
    // The extra text follows the [Connection] lines, so keys without a section header of their own
    // land there.
    return settings::Settings::parse(operatorSettingsText(ftpPort, password) + extra, "/test/qvnlink.ini");
}

std::optional<std::string> rightAnswer(const ui::InputBoxRequest& box)
{
    // Takes three characters from the second on, matching SliceStart 2 and Multiplier 3: the
    // prompt "x1234" gives "123" and the answer "369". A shorter prompt leaves no digits, and stoi
    // throws.
    const std::string slice = box.prompt.size() > 1 ? box.prompt.substr(1, 3) : "";
    return std::to_string(std::stoi(slice) * 3);
}

} // namespace qvn::test
