#include "settings/Settings.h"

#include <cstdlib>
#include <filesystem>
#include <utility>

#include "platform/Text.h"
#include "platform/UserFiles.h"
#include "settings/IniText.h"

namespace qvn::settings {

namespace {

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string readPrivateFile(const std::string& path)
{
    platform::GuardedFile file;
    try {
        file = platform::readGuardedFile(path);
    } catch (const platform::FileError& error) {
        throw SettingsError("Cannot read the settings file " + path + ": " + error.what(), error.systemCode(), path);
    }
    switch (file.exposure) {
    case platform::Exposure::Private:
        break;
    case platform::Exposure::NotRegular:
        throw SettingsError("The settings file " + path +
                                " is not a regular file.\n"
                                "Name the INI file with --config PATH or $QVNLINK_CONFIG.",
                            0, path);
    case platform::Exposure::ReadableByOthers:
        throw SettingsError("The settings file " + path +
                                " can be read by other users, but it holds passwords.\n"
                                "Make it private with: " + platform::makePrivateAdvice(path),
                            0, path);
    case platform::Exposure::ChangeableByOthers:
        throw SettingsError("The settings file " + path +
                                " can be changed by other users, but it says where files go and with which account.\n"
                                "Make it private with: " + platform::makePrivateAdvice(path),
                            0, path);
    }
    return std::move(file.content);
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string Settings::locate(const std::optional<std::string>& configArgument)
{
    if (configArgument && !configArgument->empty())
        return *configArgument;
    if (const std::string fromEnvironment = environment("QVNLINK_CONFIG"); !fromEnvironment.empty())
        return fromEnvironment;
    return platform::userFile(platform::UserFolder::Config, "qvnlink/qvnlink.ini").value_or("qvnlink.ini");
}

Settings Settings::load(const std::string& path)
{
    if (platform::hostPathMissing(path)) {
        Settings settings;
        settings.path_ = path;
        settings.fileExists_ = false;
        return settings;
    }
    return parse(readPrivateFile(path), path);
}

Settings Settings::parse(const std::string& text, const std::string& path)
{
    Settings settings;
    settings.path_ = path;
    IniText ini = readIniText(text);
    if (ini.errorLine)
        throw SettingsError("The settings file " + path + " has an error on line " + std::to_string(*ini.errorLine) +
                                ".",
                            0, path);
    settings.values_ = std::move(ini.values);
    return settings;
}

std::optional<std::string> Settings::find(const std::string& section, const std::string& key) const
{
    const auto inSection = values_.find(platform::lowerCase(section));
    if (inSection == values_.end())
        return std::nullopt;
    const auto value = inSection->second.find(platform::lowerCase(key));
    if (value == inSection->second.end())
        return std::nullopt;
    return value->second;
}

void Settings::fail(const std::string& section, const std::string& key, const std::string& problem) const
{
    if (!fileExists_)
        throw SettingsError("The settings file " + path_ + " does not exist, so the setting [" + section + "] " + key +
                                " is missing.\nREADME.md (\"Settings file\") tells how to write one.",
                            0, path_);
    throw SettingsError("The setting [" + section + "] " + key + " " + problem + " " + path_ + ".", 0,
                        "[" + section + "] " + key);
}

std::string Settings::text(const std::string& section, const std::string& key) const
{
    std::optional<std::string> value = find(section, key);
    if (!value || value->empty())
        fail(section, key, "is missing from");
    return *value;
}

std::string Settings::scrambled(const std::string& section, const std::string& key) const
{
    const std::optional<std::string> bytes = fromHex(text(section, key));
    if (!bytes)
        fail(section, key, "is not hex text in");
    return *bytes;
}

std::int32_t Settings::integer(const std::string& section, const std::string& key,
                               std::optional<std::int32_t> fallback) const
{
    const std::optional<std::string> value = find(section, key);
    if ((!value || value->empty()) && fallback)
        return *fallback;
    const std::string digits = text(section, key);
    try {
        return platform::strToInt(digits);
    } catch (const platform::ConvertError&) {
        fail(section, key, "is not a whole number in");
    }
}

std::uint16_t Settings::word(const std::string& section, const std::string& key) const
{
    const std::int32_t value = integer(section, key);
    if (value < 0 || value > 0xFFFF)
        fail(section, key, "must lie between 0 and 65535 in");
    return static_cast<std::uint16_t>(value);
}

ScrambleConstants Settings::scrambleConstants() const
{
    return {word("Scramble", "Key"), word("Scramble", "Multiplier"), word("Scramble", "Addend")};
}

ChallengeConstants Settings::challengeConstants() const
{
    ChallengeConstants constants{integer("Challenge", "SliceStart"), integer("Challenge", "Multiplier")};
    if (constants.sliceStart < 1)
        fail("Challenge", "SliceStart", "must be 1 or more in");
    if (constants.multiplier < 1)
        fail("Challenge", "Multiplier", "must be 1 or more in");
    return constants;
}

platform::DriveMap Settings::driveMap() const
{
    platform::DriveMap map;
    const auto letterOf = [this](const std::string& section, const std::string& key) {
        if (key.size() != 1 || !((key[0] >= 'a' && key[0] <= 'z')))
            fail(section, key, "is not a drive letter in");
        return key[0];
    };
    if (const auto drives = values_.find("drives"); drives != values_.end())
        for (const auto& [key, folder] : drives->second) {
            if (folder.empty() || !std::filesystem::path(folder).is_absolute())
                fail("Drives", key, "must name an absolute host folder in");
            map.map(letterOf("Drives", key), folder);
        }
    if (const auto types = values_.find("drivetypes"); types != values_.end())
        for (const auto& [key, name] : types->second) {
            const std::optional<platform::DriveType> type = platform::parseDriveType(name);
            if (!type)
                fail("DriveTypes", key, "must be fixed, removable, network or cdrom in");
            const char letter = letterOf("DriveTypes", key);
            if (!map.find(letter))
                fail("DriveTypes", key, "names a drive that [Drives] does not map in");
            map.setType(letter, *type);
        }
    return map;
}

std::string toHex(const std::string& bytes)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        hex += digits[byte >> 4];
        hex += digits[byte & 0x0F];
    }
    return hex;
}

std::optional<std::string> fromHex(const std::string& hex)
{
    if (hex.size() % 2 != 0)
        return std::nullopt;
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = hexDigit(hex[i]);
        const int low = hexDigit(hex[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

} // namespace qvn::settings
