/*
 * Checks what the client learns from a server's feature list and from its hash replies.
 * parseFeatures() picks one hash algorithm and notes whether the HASH command or an X-command
 * gives it, along with restart and time support. hashFromReply() then takes the digest for that
 * algorithm out of the reply, in lower case, or gives nothing if the reply does not fit.
 */
#include "net/ServerFeatures.h"

#include <gtest/gtest.h>

namespace qvn::net {
namespace {

FtpReply reply(int code, std::vector<std::string> lines)
{
    return FtpReply{code, std::move(lines)};
}

// SHA-256 is chosen even where SHA-512 is offered. A server with HASH SHA-512 and XSHA1 therefore
// ends at SHA-1 through the X-command, with hashCommand false. The names are read in any case, and
// the asterisk after SHA-1 does not sway the choice.
TEST(ServerFeatures, TheStrongestHashAndHowToAskIt)
{
    const struct {
        std::vector<std::string> lines;
        std::optional<HashAlgorithm> hash;
        bool hashCommand;
    } cases[] = {
        // proftpd with its digest module: HASH and the X-commands.
        {{"211-Features:", " HASH CRC32;MD5;SHA-1*;SHA-256;SHA-512;", " XCRC", " XSHA1", " XSHA256", "211 End"},
         HashAlgorithm::Sha256, true},
        {{"211-Features:", " XMD5", " XCRC", "211 End"}, HashAlgorithm::Md5, false},
        {{"211-Features:", " hash crc32", "211 End"}, HashAlgorithm::Crc32, true},
        {{"211-Features:", " HASH SHA-512", " XSHA1", "211 End"}, HashAlgorithm::Sha1, false},
        {{"211-Features:", " MDTM", " SIZE", "211 End"}, std::nullopt, false}, // vsftpd
    };
    for (const auto& c : cases) {
        const ServerFeatures features = parseFeatures(reply(211, c.lines));
        EXPECT_EQ(features.hash, c.hash) << c.lines[1];
        EXPECT_EQ(features.hashCommand, c.hashCommand) << c.lines[1];
    }
    const ServerFeatures vsftpd =
        parseFeatures(reply(211, {"211-Features:", " EPSV", " MDTM", " PASV", " REST STREAM", " SIZE", "211 End"}));
    EXPECT_TRUE(vsftpd.restStream);
    EXPECT_TRUE(vsftpd.modificationTime);
    // REST alone is not enough: restStream needs the word STREAM after it.
    EXPECT_FALSE(parseFeatures(reply(211, {"211-Features:", " REST", "211 End"})).restStream);
}

// The digest may stand among other words, as after the range 0-5000, or alone on the line.
TEST(ServerFeatures, HashesOfTheRepliesOfHashAndTheXCommands)
{
    const std::string sha256 = "d036eecd4917a682ea94570fb6f7a6b306494bcaa54916113072c098b8902875";
    EXPECT_EQ(hashFromReply(reply(213, {"213-Computing SHA-256 digest", "213 SHA-256 0-5000 " + sha256 + " a.bin"}),
                            HashAlgorithm::Sha256),
              sha256);
    EXPECT_EQ(hashFromReply(reply(250, {"250-Computing SHA256 digest", "250 D036EECD4917A682EA94570FB6F7A6B306494BCAA54916113072C098B8902875"}),
                            HashAlgorithm::Sha256),
              sha256);
    // The 0x prefix is dropped and the letters are lowered, so results can be compared as plain
    // text.
    EXPECT_EQ(hashFromReply(reply(250, {"250 0x92C5AAD6"}), HashAlgorithm::Crc32), "92c5aad6");
    // Another algorithm, a short number, a refusal: no hash.
    EXPECT_EQ(hashFromReply(reply(213, {"213 SHA-1 0-5000 " + sha256.substr(0, 40) + " a.bin"}), HashAlgorithm::Sha256),
              std::nullopt);
    // An MD5 digest has 32 hex digits; these five cannot be one.
    EXPECT_EQ(hashFromReply(reply(250, {"250 12345"}), HashAlgorithm::Md5), std::nullopt);
    // The digest itself is well formed here, so it is the code 550 that decides.
    EXPECT_EQ(hashFromReply(reply(550, {"550 " + sha256}), HashAlgorithm::Sha256), std::nullopt);
}

} // namespace
} // namespace qvn::net
