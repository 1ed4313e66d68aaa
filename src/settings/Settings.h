#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/DriveMap.h"
#include "settings/Setting.h"

namespace qvn::settings {

// A value stored as hex of its scrambled bytes, decoded to those bytes; the
// application descrambles it just before use.
struct Scrambled {
    std::string bytes;
};

// [Scramble] Key, Multiplier, Addend: the constants of the descrambler.
struct ScrambleConstants {
    std::uint16_t key = 0;
    std::uint16_t multiplier = 0;
    std::uint16_t addend = 0;
};

// [Challenge] SliceStart, Multiplier: the constants of the operator challenge.
struct ChallengeConstants {
    std::int32_t sliceStart = 1; // 1-based, at least 1
    std::int32_t multiplier = 1;
};

// [Connection]: the vendor's FTP account, scrambled, and how to reach it. A
// key that is there with no value is a bad value, not a missing one.
struct ConnectionSection {
    Setting<Scrambled> host;
    Setting<Scrambled> user;
    Setting<Scrambled> password;
    Setting<std::uint16_t> port;                  // FtpPort: 1 to 65535, default 21
    Setting<bool> explicitTls;                    // FtpTls: "none" (the default) or "explicit"
    Setting<std::chrono::seconds> connectTimeout; // default 30
    Setting<std::chrono::seconds> idleTimeout;    // default 120; 0 waits without limit
};

// [Archive] Password: the test backup's archive password, scrambled.
struct ArchiveSection {
    Setting<Scrambled> password;
};

// [SecondAccount] Host, User, Password (scrambled): the transfer form's FTP
// account.
struct SecondAccountSection {
    Setting<std::string> host;
    Setting<std::string> user;
    Setting<Scrambled> password;
};

// [Web] VendorHost, TaxAuthorityHost: "host" or "host:port".
struct WebSection {
    Setting<std::string> vendorHost;
    Setting<std::string> taxAuthorityHost;
};

// The program's INI settings file, read and checked as a whole, one typed
// object per section. Sections and keys are matched without regard to case.
// The file holds secrets and says where files go, so it is refused when group
// or others may read or change it, and when it is no regular file.
struct Settings {
    // The file to use: the --config argument, else $QVNLINK_CONFIG, else
    // $XDG_CONFIG_HOME/qvnlink/qvnlink.ini (~/.config/qvnlink/qvnlink.ini).
    static std::string locate(const std::optional<std::string>& configArgument);

    // Reads the file. A missing file gives settings whose every needed value
    // says that the file is missing; an unreadable, loose, odd or malformed
    // file raises.
    static Settings load(const std::string& path);

    // Settings from INI text, for tests and tools.
    static Settings parse(const std::string& text, const std::string& path);

    std::string path;
    bool fileExists = true;
    ConnectionSection connection;
    Setting<ChallengeConstants> challenge;
    Setting<ScrambleConstants> scramble;
    ArchiveSection archive;
    SecondAccountSection secondAccount;
    WebSection web;
    // [Drives] letter = host folder, [DriveTypes] letter = type, over the
    // default Z: = "/".
    Setting<platform::DriveMap> drives;
};

// Hex of bytes ("A0FF") and back; fromHex gives nullopt for malformed text.
std::string toHex(const std::string& bytes);
std::optional<std::string> fromHex(const std::string& hex);

} // namespace qvn::settings
