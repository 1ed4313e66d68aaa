#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/DriveMap.h"
#include "settings/IniText.h"
#include "settings/Settings.h"

namespace qvn::settings {

// The values of one settings file read as typed values. Each reader raises
// SettingsError naming the setting and the file when the value is missing or
// malformed; when there is no file, every missing value says so.
class Values {
public:
    Values(IniValues values, std::string path, bool fileExists);

    // The value, or "The setting [S] K is missing from <file>."
    std::string text(const std::string& section, const std::string& key) const;
    Scrambled scrambled(const std::string& section, const std::string& key) const;
    // An integer value; a missing one gives fallback when there is one.
    std::int32_t integer(const std::string& section, const std::string& key,
                         std::optional<std::int32_t> fallback = std::nullopt) const;
    // 0 to 65535.
    std::uint16_t word(const std::string& section, const std::string& key) const;

    // [Connection] values with a default, where a key without a value is an
    // error rather than the default.
    std::uint16_t port(const std::string& key, std::int32_t fallback) const;
    bool explicitTls(const std::string& key) const;
    std::chrono::seconds seconds(const std::string& key, std::int32_t fallback) const;

    ScrambleConstants scrambleConstants() const;
    ChallengeConstants challengeConstants() const;
    platform::DriveMap driveMap() const;

private:
    std::optional<std::string> find(const std::string& section, const std::string& key) const;
    [[noreturn]] void fail(const std::string& section, const std::string& key, const std::string& problem) const;
    std::int32_t connectionInteger(const std::string& key, std::int32_t fallback) const;

    IniValues values_; // lower-case section, key
    std::string path_;
    bool fileExists_;
};

} // namespace qvn::settings
