/*
 * Locates the settings file, reads it and builds the typed Settings. load passes the text of a
 * private file to parse, which has it split by readIniText and then checked value by value through
 * Values. Problems with the file itself, such as loose access or a malformed line, raise at once.
 * A single missing or bad value is stored as an error in its Setting and raises only when that
 * Setting is used.
 */
#include "settings/Settings.h"

#include <cstdlib>
#include <utility>

#include "platform/UserFiles.h"
#include "settings/IniText.h"
#include "settings/Values.h"

namespace qvn::settings {

namespace {

// An unset variable and an empty one both give "", so callers need one test for the two.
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
        // The system code travels along, so the cause stays available after the change of
        // exception type. The refusals below pass 0, as no system call failed.
        throw SettingsError("Cannot read the settings file " + path + ": " + error.what(), error.systemCode(), path);
    }
    // Only Private leaves the switch normally; the other cases throw, so content is handed out for
    // a private file alone.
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
    // A member is not moved implicitly on return; without std::move the whole content would be
    // copied.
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

// A value read by a reader of Values, or the error that says why there is none.
template <typename Read>
auto checked(Read read) -> Setting<decltype(read())>
{
    // Either return converts to a Setting: the value to its value state, the caught SettingsError
    // to its error state. Other exceptions pass through.
    try {
        return read();
    } catch (const SettingsError& problem) {
        return problem;
    }
}

Settings readSettings(IniValues iniValues, const std::string& path, bool fileExists)
{
    // The lambdas below refer to this local object, which works because checked calls each of them
    // at once and stores only the result.
    const Values values(std::move(iniValues), path, fileExists);
    // The initializers follow the member order of Settings and its sections. Host, user and
    // password share one type, so swapping them would compile and mix up the account. With no
    // file, the port, TLS and timeout entries still get their defaults, while required values hold
    // the error that the file does not exist.
    return {
        path,
        fileExists,
        {
            checked([&] { return values.scrambled("Connection", "FtpHost"); }),
            checked([&] { return values.scrambled("Connection", "FtpUser"); }),
            checked([&] { return values.scrambled("Connection", "FtpPassword"); }),
            checked([&] { return values.port("FtpPort", 21); }),
            checked([&] { return values.explicitTls("FtpTls"); }),
            checked([&] { return values.seconds("ConnectTimeout", 30); }),
            checked([&] { return values.seconds("IdleTimeout", 120); }),
        },
        checked([&] { return values.challengeConstants(); }),
        checked([&] { return values.scrambleConstants(); }),
        {checked([&] { return values.scrambled("Archive", "Password"); })},
        {
            checked([&] { return values.text("SecondAccount", "Host"); }),
            checked([&] { return values.text("SecondAccount", "User"); }),
            checked([&] { return values.scrambled("SecondAccount", "Password"); }),
        },
        {
            checked([&] { return values.text("Web", "VendorHost"); }),
            checked([&] { return values.text("Web", "TaxAuthorityHost"); }),
        },
        checked([&] { return values.driveMap(); }),
    };
}

} // namespace

std::string Settings::locate(const std::optional<std::string>& configArgument)
{
    // An empty argument counts as none given, just like an empty environment variable.
    if (configArgument && !configArgument->empty())
        return *configArgument;
    if (const std::string fromEnvironment = environment("QVNLINK_CONFIG"); !fromEnvironment.empty())
        return fromEnvironment;
    // If there is no user folder, the plain file name is taken, relative to the current directory.
    return platform::userFile(platform::UserFolder::Config, "qvnlink/qvnlink.ini").value_or("qvnlink.ini");
}

Settings Settings::load(const std::string& path)
{
    // Only a file known to be missing takes this path. One that exists but cannot be reached goes
    // on to readPrivateFile and raises there.
    if (platform::hostPathMissing(path))
        return readSettings({}, path, false);
    return parse(readPrivateFile(path), path);
}

Settings Settings::parse(const std::string& text, const std::string& path)
{
    IniText ini = readIniText(text);
    // One malformed line rejects the whole file, so no values from a half-understood text are
    // used.
    if (ini.errorLine)
        throw SettingsError("The settings file " + path + " has an error on line " + std::to_string(*ini.errorLine) +
                                ".",
                            0, path);
    return readSettings(std::move(ini.values), path, true);
}

std::string toHex(const std::string& bytes)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // char may be signed, and a negative value would index outside digits. Byte 0xA0 gives 10
        // and 0, hence "A0".
        const auto byte = static_cast<unsigned char>(c);
        hex += digits[byte >> 4];
        hex += digits[byte & 0x0F];
    }
    return hex;
}

// Takes digits of either case: "a0FF" gives the bytes 160 and 255. An odd length or another
// character gives nullopt, while empty text gives empty bytes.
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
