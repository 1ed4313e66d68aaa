#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "net/Channel.h"
#include "net/FtpReply.h"

namespace qvn::net {

// The control connection: commands out, replies in. A failure of the
// connection, a time-out or a cancel while it waits closes it, so that the
// client then counts as disconnected.
class ControlConnection {
public:
    explicit ControlConnection(EventLoop& loop);

    Channel& channel() noexcept { return channel_; }
    bool isOpen() const noexcept { return channel_.isOpen(); }
    void close() noexcept { channel_.close(); }

    // Sends one command line. A command holding a line break or NUL is
    // refused before anything is sent: it would smuggle in another command.
    void send(std::string_view command);
    // Sends "<verb> <secret>" and wipes every copy the client made of it.
    void sendSecret(std::string_view verb, std::string_view secret);
    // Waits for the next complete reply.
    FtpReply readReply();
    // send, then readReply.
    FtpReply command(std::string_view command);

    // While data flows: keeps one read pending unless a reply is already
    // complete; readDone() tells when it has completed; poll() takes it in
    // and gives the next complete reply, if any.
    void watch();
    bool readDone() const noexcept { return channel_.readDone(); }
    std::optional<FtpReply> poll();

private:
    std::string checkedLine(std::string_view command) const;
    void writeLine(std::string_view line);
    void absorbRead();
    template <typename Action>
    auto closingOnFailure(Action action);

    Channel channel_;
    FtpReplyParser parser_;
};

} // namespace qvn::net
