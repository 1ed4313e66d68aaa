/*
 * Sends command lines over a channel and feeds the bytes that come back to a parser until it
 * yields a whole reply. readReply() waits for one, while watch() and poll() do the same in steps
 * during a transfer; both ways share the channel's single read and the parser, so either can take
 * up what the other left. Failures in writing or reading close the connection, but a command
 * refused by checkedLine() leaves it open.
 */
#include "net/ControlConnection.h"

#include <string>

#include "net/FtpError.h"
#include "platform/WipeMemory.h"

namespace qvn::net {

namespace {

constexpr std::size_t ControlBufferSize = 4096;

// Overwrites memory that held a secret when it goes out of use.
class Wiped {
public:
    explicit Wiped(std::string& text) : text_(&text) {}
    Wiped(char* data, std::size_t size) : data_(data), size_(size) {}
    Wiped(const Wiped&) = delete;
    Wiped& operator=(const Wiped&) = delete;
    ~Wiped()
    {
        if (text_ != nullptr)
            platform::wipeMemory(text_->data(), text_->size());
        else
            platform::wipeMemory(data_, size_);
    }

private:
    std::string* text_ = nullptr;
    char* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace

ControlConnection::ControlConnection(EventLoop& loop) : channel_(loop, ControlBufferSize)
{
}

// Its return type is deduced, so this definition has to stand before the methods that use it.
template <typename Action>
auto ControlConnection::closingOnFailure(Action action)
{
    // A broken connection, a reply that is no FTP, a time-out or a cancel
    // while the reply is awaited: either way the command's outcome is unknown
    // and the connection cannot go on.
    try {
        return action();
    } catch (const FtpReplyError&) {
        throw;
    } catch (...) {
        close();
        throw;
    }
}

void ControlConnection::send(std::string_view command)
{
    std::string line = checkedLine(command);
    writeLine(line);
}

void ControlConnection::sendSecret(std::string_view verb, std::string_view secret)
{
    std::string command;
    const Wiped wipedCommand(command);
    // Room for the whole command at once, so that appending does not move the secret to new memory
    // and leave the old copy behind.
    command.reserve(verb.size() + secret.size() + 1);
    command.append(verb).append(" ").append(secret);
    std::string line;
    const Wiped wipedLine(line);
    line = checkedLine(command);
    // The channel copies each line into its write buffer, so that is wiped as well, also when the
    // write raises.
    const Wiped wipedBuffer(channel_.writeBuffer(), channel_.bufferSize());
    writeLine(line);
}

std::string ControlConnection::checkedLine(std::string_view command) const
{
    // The length is given explicitly, as the NUL would otherwise end the set of characters.
    if (command.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
        throw FtpError("A command may not hold a line break.");
    if (!isOpen())
        throw FtpConnectionError("Not connected.");
    std::string line;
    line.reserve(command.size() + 2);
    line.append(command).append("\r\n");
    return line;
}

void ControlConnection::writeLine(std::string_view line)
{
    closingOnFailure([&] { channel_.write(line); });
}

FtpReply ControlConnection::readReply()
{
    return closingOnFailure([&] {
        for (;;) {
            // A read begun by watch() may have completed already. Its bytes go in first, and one
            // read may bring several replies, so the parser is asked before more is read.
            if (channel_.readDone())
                absorbRead();
            if (auto reply = parser_.next())
                return *reply;
            if (!channel_.readPending())
                channel_.startRead();
            channel_.loop().runUntil([this] { return channel_.readDone(); });
        }
    });
}

FtpReply ControlConnection::command(std::string_view command)
{
    send(command);
    return readReply();
}

void ControlConnection::watch()
{
    // A read that is done but not yet absorbed still has its bytes in the channel's buffer, and a
    // new one would overwrite them.
    if (!channel_.readPending() && !channel_.readDone() && !parser_.hasCompleteReply())
        channel_.startRead();
}

std::optional<FtpReply> ControlConnection::poll()
{
    return closingOnFailure([&] {
        if (channel_.readDone())
            absorbRead();
        return parser_.next();
    });
}

void ControlConnection::absorbRead()
{
    const std::string_view bytes = channel_.takeRead();
    // An empty view means the end of the stream, which is a failure here because the client still
    // expects replies.
    if (bytes.empty())
        throw FtpConnectionError("Connection closed by the server.");
    parser_.feed(bytes);
}

} // namespace qvn::net
