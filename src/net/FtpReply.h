#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvn::net {

// One reply of the server: its three-digit code and its lines as they came
// (without line ends).
struct FtpReply {
    int code = 0;
    std::vector<std::string> lines;

    bool isPreliminary() const noexcept { return code / 100 == 1; }
    bool isPositive() const noexcept { return code / 100 == 2; }
    bool isIntermediate() const noexcept { return code / 100 == 3; }
    bool isRefusal() const noexcept { return code / 100 == 4 || code / 100 == 5; }

    // The reply's text without its codes, lines joined by line feeds.
    std::string text() const;
};

// Collects the bytes of the control connection and cuts them into replies:
// single-line ("226 Done") and multi-line ("211-..." up to "211 ..."),
// however the bytes were split across reads.
class FtpReplyParser {
public:
    void feed(std::string_view bytes);
    // The next complete reply, if one has arrived. Raises FtpProtocolError on
    // a line that is not a reply, or on a reply grown beyond any real one.
    std::optional<FtpReply> next();
    bool hasCompleteReply();

private:
    std::optional<FtpReply> parse(bool consume);

    std::string buffer_;
};

// The port of a "227 Entering Passive Mode (h1,h2,h3,h4,p1,p2)" reply. The
// address in the reply is ignored: a data connection goes to the address of
// the control connection's peer. Raises FtpProtocolError when the reply holds
// no such group.
std::uint16_t passivePort(const FtpReply& reply);

// The number of a "213 <size>" reply, nullopt when the text is no number.
std::optional<std::uint64_t> sizeFromReply(const FtpReply& reply);

// The size that a reply opening a transfer announces, as in "150 Opening
// BINARY mode data connection for x (1234 bytes)."; nullopt when it has none.
std::optional<std::uint64_t> sizeFromTransferReply(const FtpReply& reply);

// The "size=" fact of an MLST reply about one file ("250-Listing x",
// " type=file;size=1234; x", "250 End"), when its fact line names that file.
std::optional<std::uint64_t> sizeFromFactsReply(const FtpReply& reply, std::string_view name);

} // namespace qvn::net
