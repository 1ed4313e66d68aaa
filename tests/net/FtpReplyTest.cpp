/*
 * Checks how server replies are cut out of a byte stream and how values are read from them. The
 * parser tests feed raw bytes and collect finished replies, while the later tests build an
 * FtpReply by hand and pass it to the functions that extract a port or a size. Bytes that break
 * the reply format and bad passive addresses raise FtpProtocolError, whereas a size that cannot be
 * read is an empty optional, since a transfer can go on without it.
 */
#include "net/FtpReply.h"

#include <gtest/gtest.h>

#include "net/FtpError.h"

namespace qvn::net {
namespace {

// Takes out all finished replies after each chunk, as one chunk may complete several or none. An
// unfinished rest stays in the parser until the next feed().
std::vector<FtpReply> parseAll(const std::vector<std::string>& chunks)
{
    FtpReplyParser parser;
    std::vector<FtpReply> replies;
    for (const auto& chunk : chunks) {
        parser.feed(chunk);
        while (auto reply = parser.next())
            replies.push_back(*reply);
    }
    return replies;
}

TEST(FtpReplyParser, CutsRepliesHoweverTheBytesWereSplit)
{
    // The stream is 65 bytes, so there are 64 two-part splits besides the whole and the bytewise
    // one. They include cuts inside a code and between CR and LF.
    const std::string stream = "220-Welcome\r\n220-to the server\r\n220 Ready\r\n331 Password\r\n230 OK\r\n";
    // Whole, one byte at a time, and split at every position in two.
    std::vector<std::vector<std::string>> splits = {{stream}};
    std::vector<std::string> bytes;
    for (char c : stream)
        bytes.emplace_back(1, c);
    splits.push_back(bytes);
    for (std::size_t cut = 1; cut < stream.size(); ++cut)
        splits.push_back({stream.substr(0, cut), stream.substr(cut)});

    for (const auto& chunks : splits) {
        const auto replies = parseAll(chunks);
        ASSERT_EQ(replies.size(), 3u);
        EXPECT_EQ(replies[0].code, 220);
        EXPECT_EQ(replies[0].text(), "Welcome\nto the server\nReady");
        EXPECT_EQ(replies[1].code, 331);
        EXPECT_EQ(replies[2].code, 230);
        EXPECT_EQ(replies[2].text(), "OK");
    }
}

// A line with the reply's own code loses its prefix, but " MDTM" keeps its blank and "200 not the
// end" its number, because another code inside the reply is plain text. All five lines belong to
// one reply.
TEST(FtpReplyParser, MultiLineReplyEndsOnlyAtItsOwnCodeWithASpace)
{
    const auto replies = parseAll({"211-Features:\r\n MDTM\r\n211-SIZE\r\n200 not the end\r\n211 End\r\n"});
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].code, 211);
    EXPECT_EQ(replies[0].lines.size(), 5u);
    EXPECT_EQ(replies[0].text(), "Features:\n MDTM\nSIZE\n200 not the end\nEnd");
}

// The bare 150 closes the reply opened by 150-a, just as a code with a space would. The bare 226
// is a full reply with empty text.
TEST(FtpReplyParser, AcceptsBareLineFeedsAndCodeOnlyLines)
{
    const auto replies = parseAll({"150-a\n150\n226\r\n"});
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].code, 150);
    EXPECT_EQ(replies[1].code, 226);
    EXPECT_EQ(replies[1].text(), "");
}

// The code must be exactly three digits: two, four or letters are refused.
TEST(FtpReplyParser, RefusesWhatIsNoReply)
{
    for (const std::string bad : {"hello\r\n", "22 short\r\n", "2200 long\r\n", "abc def\r\n"}) {
        FtpReplyParser parser;
        parser.feed(bad);
        EXPECT_THROW(parser.next(), FtpProtocolError) << bad;
    }
    // No line end ever comes here. The parser has to give up at some length instead of storing
    // bytes without limit.
    FtpReplyParser endless;
    endless.feed(std::string(70000, 'x'));
    EXPECT_THROW(endless.next(), FtpProtocolError);
}

// The line is passed whole, with the code in front, as the readers under test expect it.
FtpReply replyOf(int code, const std::string& line)
{
    return FtpReply{code, {line}};
}

// The port is the fifth number times 256 plus the sixth: 195 * 256 + 80 = 50000. The parentheses
// are optional, and the stray "1 2" ahead of the address is passed over because it is no run of
// six.
TEST(PassivePort, TakesThePortFromTheSixNumbers)
{
    const struct {
        std::string line;
        std::uint16_t port;
    } cases[] = {
        {"227 Entering Passive Mode (127,0,0,1,195,80)", 195 * 256 + 80},
        {"227 Entering Passive Mode (10,1,2,3,0,21).", 21},
        {"227 =192,168,1,1,4,1", 4 * 256 + 1},
        {"227 Passive 1 2 (127,0,0,1,255,255)", 65535},
    };
    for (const auto& c : cases)
        EXPECT_EQ(passivePort(replyOf(227, c.line)), c.port) << c.line;
}

// In turn: no numbers, a number above 255, port 0, and five numbers where six are needed.
TEST(PassivePort, RefusesMalformedAddresses)
{
    for (const std::string line : {"227 Entering Passive Mode", "227 (127,0,0,1,300,1)", "227 (127,0,0,1,0,0)",
                                   "227 (127,0,0,1,4)"})
        EXPECT_THROW(passivePort(replyOf(227, line)), FtpProtocolError) << line;
}

TEST(SizeFromReply, ReadsOnlyAPlainNumber)
{
    EXPECT_EQ(sizeFromReply(replyOf(213, "213 1073741824")), 1073741824u);
    EXPECT_EQ(sizeFromReply(replyOf(213, "213 12 bytes")), std::nullopt);
    EXPECT_EQ(sizeFromReply(replyOf(213, "213 ")), std::nullopt);
}

// Only a number followed by "bytes" in parentheses counts, so "(b)" is skipped and "12 kbytes" is
// not taken for 12. An announced size of 0 is a value and differs from no size.
TEST(SizeFromReply, TheSizeATransferReplyAnnounces)
{
    const struct {
        std::string line;
        std::optional<std::uint64_t> size;
    } cases[] = {
        {"150 Opening BINARY mode data connection for report.pdf (5000000 bytes).", 5000000},
        {"150 Opening BINARY mode data connection for a (b) (0 bytes)", 0},
        {"125 Data connection already open; Transfer starting.", std::nullopt},
        {"150 File status okay. About to open data connection.", std::nullopt},
        {"150 Opening for x (12 kbytes)", std::nullopt},
        {"150 Opening for x (-3 bytes)", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sizeFromTransferReply(replyOf(150, c.line)), c.size) << c.line;
}

// The fact name is matched in any case, and the name after the facts must be the file asked for,
// or the size would belong to something else.
TEST(SizeFromReply, TheSizeFactOfAnMlstReply)
{
    const FtpReply reply{250, {"250-Listing report.pdf", " type=file;Size=4321;modify=20261216075700; report.pdf",
                               "250 End."}};
    EXPECT_EQ(sizeFromFactsReply(reply, "report.pdf"), 4321u);
    EXPECT_EQ(sizeFromFactsReply(reply, "other.pdf"), std::nullopt);
    const FtpReply noSize{250, {"250-Listing x", " type=file;modify=1; x", "250 End."}};
    EXPECT_EQ(sizeFromFactsReply(noSize, "x"), std::nullopt);
}

} // namespace
} // namespace qvn::net
