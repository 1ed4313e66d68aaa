/*
 * Works out from a FEAT reply what a server offers, and reads file hashes from its later replies.
 * parseFeatures gathers the algorithms named by HASH and by X-commands in two lists, then walks
 * Strongest, whose order rather than the server's decides the choice. hashFromReply needs the
 * algorithm asked for, since it tells a hash from other words by its length.
 */
#include "net/ServerFeatures.h"

#include <array>
#include <sstream>
#include <vector>

namespace qvn::net {

namespace {

constexpr std::array<HashAlgorithm, 4> Strongest = {HashAlgorithm::Sha256, HashAlgorithm::Sha1, HashAlgorithm::Md5,
                                                    HashAlgorithm::Crc32};

std::string upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Two hex digits a byte: the 32 bytes of SHA-256 make 64 digits.
std::size_t hexLength(HashAlgorithm algorithm)
{
    switch (algorithm) {
    case HashAlgorithm::Sha256:
        return 64;
    case HashAlgorithm::Sha1:
        return 40;
    case HashAlgorithm::Md5:
        return 32;
    case HashAlgorithm::Crc32:
        return 8;
    }
    return 0;
}

bool isHex(const std::string& text)
{
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    // An empty text has no wrong digit, yet is no number either.
    return !text.empty();
}

std::string lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace

const char* hashCommandOf(HashAlgorithm algorithm) noexcept
{
    switch (algorithm) {
    case HashAlgorithm::Sha256:
        return "XSHA256";
    case HashAlgorithm::Sha1:
        return "XSHA1";
    case HashAlgorithm::Md5:
        return "XMD5";
    case HashAlgorithm::Crc32:
        return "XCRC";
    }
    return "";
}

ServerFeatures parseFeatures(const FtpReply& reply)
{
    ServerFeatures features;
    std::vector<HashAlgorithm> byHash;
    std::vector<HashAlgorithm> byCommand;
    for (std::size_t i = 1; i < reply.lines.size(); ++i) {
        const std::string& line = reply.lines[i];
        if (line.empty() || line[0] != ' ')
            continue;
        std::istringstream words(line);
        std::string name;
        std::string argument;
        // A feature without an argument leaves the second word empty, as for " MDTM".
        words >> name >> argument;
        name = upper(name);
        if (name == "REST" && upper(argument) == "STREAM")
            features.restStream = true;
        else if (name == "MDTM")
            features.modificationTime = true;
        else if (name == "HASH") {
            // "SHA-1*;SHA-256;MD5": the star marks the one in force.
            std::istringstream list(upper(argument));
            for (std::string item; std::getline(list, item, ';');) {
                // The star is dropped before the comparison, or the algorithm in force would be
                // the one not recognised.
                if (!item.empty() && item.back() == '*')
                    item.pop_back();
                for (const HashAlgorithm algorithm : Strongest)
                    if (item == describe(algorithm))
                        byHash.push_back(algorithm);
            }
        } else {
            for (const HashAlgorithm algorithm : Strongest)
                if (name == hashCommandOf(algorithm))
                    byCommand.push_back(algorithm);
        }
    }
    const auto offers = [](const std::vector<HashAlgorithm>& list, HashAlgorithm algorithm) {
        for (const HashAlgorithm offered : list)
            if (offered == algorithm)
                return true;
        return false;
    };
    // Strength comes before the way of asking: a server with "HASH SHA-1;MD5" and XSHA256 gets
    // Sha256 with hashCommand false. HASH is preferred only when both ways offer the same
    // algorithm.
    for (const HashAlgorithm algorithm : Strongest) {
        if (offers(byHash, algorithm) || offers(byCommand, algorithm)) {
            features.hash = algorithm;
            features.hashCommand = offers(byHash, algorithm);
            break;
        }
    }
    return features;
}

std::optional<std::string> hashFromReply(const FtpReply& reply, HashAlgorithm algorithm)
{
    // Only the last line carries the answer; earlier ones tell of the work.
    if (reply.lines.empty() || !reply.isPositive())
        return std::nullopt;
    const std::string& last = reply.lines.back();
    // Skips the three digits and the separator; a line with nothing behind them gives no tokens
    // and so nullopt.
    std::istringstream words(last.size() > 4 ? last.substr(4) : std::string());
    std::vector<std::string> tokens;
    for (std::string token; words >> token;)
        tokens.push_back(token);
    // HASH: "<algorithm> <range> <hex> <name>".
    if (tokens.size() >= 3 && upper(tokens[0]) == describe(algorithm)) {
        // A reply that names the algorithm must have the hash as its third word. If it has not,
        // the search below is not tried, so a file name that looks like a hash is not taken for
        // one.
        if (tokens[2].size() == hexLength(algorithm) && isHex(tokens[2]))
            return lower(tokens[2]);
        return std::nullopt;
    }
    // An X-command: the hex number, perhaps with "0x" before it.
    for (std::string token : tokens) {
        // The prefix would spoil the length test: "0x1A2B3C4D" has ten characters, but a CRC-32
        // has eight digits.
        if (token.size() > 2 && (token.rfind("0x", 0) == 0 || token.rfind("0X", 0) == 0))
            token.erase(0, 2);
        // The first word of the right length and all in hex wins; other words are passed over.
        if (token.size() == hexLength(algorithm) && isHex(token))
            return lower(token);
    }
    return std::nullopt;
}

} // namespace qvn::net
