#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/DriveMap.h"
#include "platform/Error.h"

namespace qvn::settings {

// A settings file that cannot be used, or a setting a command needs that is
// missing or malformed. The message names the setting and the file.
class SettingsError : public Error {
public:
    using Error::Error;
};

// The constants of the descrambler.
struct ScrambleConstants {
    std::uint16_t key = 0;
    std::uint16_t multiplier = 0;
    std::uint16_t addend = 0;
};

// The constants of the operator challenge.
struct ChallengeConstants {
    std::int32_t sliceStart = 1; // 1-based, at least 1
    std::int32_t multiplier = 1;
};

// The program's INI settings file. Sections and keys are matched without
// regard to case. The file holds secrets and says where files go, so it is
// refused when group or others may read or change it, and when it is no
// regular file.
class Settings {
public:
    // The file to use: the --config argument, else $QVNLINK_CONFIG, else
    // $XDG_CONFIG_HOME/qvnlink/qvnlink.ini (~/.config/qvnlink/qvnlink.ini).
    static std::string locate(const std::optional<std::string>& configArgument);

    // Reads the file. A missing file gives empty settings (commands that need
    // a value then say that the file is missing); an unreadable, loose, odd
    // or malformed file raises.
    static Settings load(const std::string& path);

    // Settings from INI text, for tests and tools.
    static Settings parse(const std::string& text, const std::string& path);

    const std::string& path() const { return path_; }
    bool fileExists() const { return fileExists_; }

    std::optional<std::string> find(const std::string& section, const std::string& key) const;
    // The value, or SettingsError "The setting [S] K is missing from <file>."
    std::string text(const std::string& section, const std::string& key) const;
    // A value stored as hex of its scrambled bytes, decoded to those bytes.
    std::string scrambled(const std::string& section, const std::string& key) const;
    // An integer value; a missing one gives fallback when there is one.
    std::int32_t integer(const std::string& section, const std::string& key,
                         std::optional<std::int32_t> fallback = std::nullopt) const;

    ScrambleConstants scrambleConstants() const;
    ChallengeConstants challengeConstants() const;
    // [Drives] letter = host folder, [DriveTypes] letter = type, over the
    // default Z: = "/".
    platform::DriveMap driveMap() const;

private:
    [[noreturn]] void fail(const std::string& section, const std::string& key, const std::string& problem) const;
    std::uint16_t word(const std::string& section, const std::string& key) const;

    std::string path_;
    bool fileExists_ = true;
    std::map<std::string, std::map<std::string, std::string>> values_; // lower-case section, key
};

// Hex of bytes ("A0FF") and back; fromHex gives nullopt for malformed text.
std::string toHex(const std::string& bytes);
std::optional<std::string> fromHex(const std::string& hex);

} // namespace qvn::settings
