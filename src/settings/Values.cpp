/*
 * Looks up single settings in the parsed INI values and checks them for type and range. The typed
 * readers build on find, text and integer, and report each problem through fail, which throws a
 * SettingsError naming section, key and file. For an absent value they either use a default or
 * fail, depending on the setting. The constants and the drive map are checked as a unit, so one
 * bad part makes the whole value an error.
 */
#include "settings/Values.h"

#include <filesystem>
#include <utility>

#include "platform/Text.h"

namespace qvn::settings {

namespace {

constexpr const char* connection = "Connection";

} // namespace

Values::Values(IniValues values, std::string path, bool fileExists)
    : values_(std::move(values)), path_(std::move(path)), fileExists_(fileExists)
{
}

// Section and key are folded to lower case because the map's keys are; callers can use the
// spelling wanted in messages. An empty value is returned as found, not as nullopt.
std::optional<std::string> Values::find(const std::string& section, const std::string& key) const
{
    const auto inSection = values_.find(platform::lowerCase(section));
    if (inSection == values_.end())
        return std::nullopt;
    const auto value = inSection->second.find(platform::lowerCase(key));
    if (value == inSection->second.end())
        return std::nullopt;
    return value->second;
}

// Never returns: callers dereference or convert right after it without testing again. The problem
// phrase must end in a preposition, as the path follows it: "is missing from" or "is not hex text
// in".
void Values::fail(const std::string& section, const std::string& key, const std::string& problem) const
{
    // A missing file is the cause of whatever is absent, so it is reported in place of the given
    // problem.
    if (!fileExists_)
        throw SettingsError("The settings file " + path_ + " does not exist, so the setting [" + section + "] " + key +
                                " is missing.\nREADME.md (\"Settings file\") tells how to write one.",
                            0, path_);
    throw SettingsError("The setting [" + section + "] " + key + " " + problem + " " + path_ + ".", 0,
                        "[" + section + "] " + key);
}

std::string Values::text(const std::string& section, const std::string& key) const
{
    std::optional<std::string> value = find(section, key);
    // An empty value counts as missing, so callers get at least one character.
    if (!value || value->empty())
        fail(section, key, "is missing from");
    return *value;
}

Scrambled Values::scrambled(const std::string& section, const std::string& key) const
{
    // text has already refused an empty value, which fromHex would accept as zero bytes.
    std::optional<std::string> bytes = fromHex(text(section, key));
    if (!bytes)
        fail(section, key, "is not hex text in");
    return {std::move(*bytes)};
}

std::int32_t Values::integer(const std::string& section, const std::string& key,
                             std::optional<std::int32_t> fallback) const
{
    const std::optional<std::string> value = find(section, key);
    // With a fallback, an absent or empty value gives it. Without one, text fails for both, so
    // only real text reaches the conversion.
    if ((!value || value->empty()) && fallback)
        return *fallback;
    const std::string digits = text(section, key);
    try {
        return platform::strToInt(digits);
    } catch (const platform::ConvertError&) {
        fail(section, key, "is not a whole number in");
    }
}

std::uint16_t Values::word(const std::string& section, const std::string& key) const
{
    const std::int32_t value = integer(section, key);
    // Checked before narrowing, since the cast would wrap: 65536 would become 0.
    if (value < 0 || value > 0xFFFF)
        fail(section, key, "must lie between 0 and 65535 in");
    return static_cast<std::uint16_t>(value);
}

std::int32_t Values::connectionInteger(const std::string& key, std::int32_t fallback) const
{
    // Has to come before integer, which would quietly replace an empty value with the fallback.
    // Here only an absent key gets it.
    if (const auto value = find(connection, key); value && value->empty())
        fail(connection, key, "is empty in");
    return integer(connection, key, fallback);
}

std::uint16_t Values::port(const std::string& key, std::int32_t fallback) const
{
    const std::int32_t port = connectionInteger(key, fallback);
    // The fallback passes the same check. Unchecked, 70000 would be cut to 4464 by the cast.
    if (port < 1 || port > 65535)
        fail(connection, key, "must lie between 1 and 65535 in");
    return static_cast<std::uint16_t>(port);
}

bool Values::explicitTls(const std::string& key) const
{
    const std::optional<std::string> value = find(connection, key);
    // Only an absent key means the default. An empty value goes on and fails, being neither of the
    // two words.
    if (!value)
        return false;
    const std::string mode = platform::lowerCase(*value);
    if (mode != "none" && mode != "explicit")
        fail(connection, key, "must be none or explicit in");
    return mode == "explicit";
}

std::chrono::seconds Values::seconds(const std::string& key, std::int32_t fallback) const
{
    const std::int32_t value = connectionInteger(key, fallback);
    if (value < 0)
        fail(connection, key, "must be 0 or more seconds in");
    return std::chrono::seconds(value);
}

ScrambleConstants Values::scrambleConstants() const
{
    // Braced initializers are evaluated from left to right, so with several bad values the error
    // names the first in this order.
    return {word("Scramble", "Key"), word("Scramble", "Multiplier"), word("Scramble", "Addend")};
}

ChallengeConstants Values::challengeConstants() const
{
    // Neither constant has a fallback, so both must be in the file; a multiplier of 0 or a
    // negative one is refused below.
    ChallengeConstants constants{integer("Challenge", "SliceStart"), integer("Challenge", "Multiplier")};
    if (constants.sliceStart < 1)
        fail("Challenge", "SliceStart", "must be 1 or more in");
    if (constants.multiplier < 1)
        fail("Challenge", "Multiplier", "must be 1 or more in");
    return constants;
}

// Reads [Drives] before [DriveTypes], since a type may only be given to a letter that is already
// mapped.
platform::DriveMap Values::driveMap() const
{
    platform::DriveMap map;
    const auto letterOf = [this](const std::string& section, const std::string& key) {
        // Only lower-case letters are tested because readIniText has folded the keys: "D =
        // C:\data" arrives as "d".
        if (key.size() != 1 || !((key[0] >= 'a' && key[0] <= 'z')))
            fail(section, key, "is not a drive letter in");
        return key[0];
    };
    // Looked up directly rather than through find, as every entry of the section is wanted; the
    // name must therefore be written in lower case here. An absent section adds nothing.
    if (const auto drives = values_.find("drives"); drives != values_.end())
        for (const auto& [key, folder] : drives->second) {
            // On Windows an absolute folder needs its drive or server: "C:\data" passes, "\data"
            // does not.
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

} // namespace qvn::settings
