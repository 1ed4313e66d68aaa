#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>

#include "net/WaitHook.h"

namespace qvn::net {

class Channel;

// How long the client waits: for a connection to be made, and for any sign
// of life (a byte, a reply) while connected. Zero waits without limit.
struct Timeouts {
    std::chrono::seconds connect{30};
    std::chrono::seconds idle{120};
};

// The client's waits: runs the pending network operations until a condition
// holds, calling the wait hook at least every 100 ms meanwhile, and raising
// FtpTimeoutError (with every channel closed) when the peer stays silent
// beyond the limit in force.
class EventLoop {
public:
    explicit EventLoop(WaitHook hook);

    boost::asio::io_context& context() noexcept { return context_; }
    void setTimeouts(const Timeouts& timeouts) noexcept { timeouts_ = timeouts; }

    // The open channels, closed all at once on a time-out.
    void addChannel(Channel* channel);
    void removeChannel(Channel* channel) noexcept;

    // Runs until done() holds.
    void runUntil(const std::function<bool()>& done);
    // Something arrived or was sent: the silence limit starts again.
    void noteActivity() noexcept { lastActivity_ = Clock::now(); }

    // While it lives, a connection is being made: the connect limit applies.
    class Connecting {
    public:
        explicit Connecting(EventLoop& loop) : loop_(loop) { loop_.connecting_ = true; }
        ~Connecting() { loop_.connecting_ = false; }
        Connecting(const Connecting&) = delete;
        Connecting& operator=(const Connecting&) = delete;

    private:
        EventLoop& loop_;
    };

    // While it lives, waits do not call the hook and end after at most the
    // given time: the last words with a server after a cancel or a failure.
    class Quiet {
    public:
        Quiet(EventLoop& loop, std::chrono::seconds limit);
        ~Quiet();
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;

    private:
        EventLoop& loop_;
        std::optional<std::chrono::seconds> saved_;
    };

    // The server the client talks to ("host:port"), for the time-outs' texts.
    void setPeer(std::string peer) { peer_ = std::move(peer); }

    // What the hook is told.
    void setStage(std::string stage) { stage_ = std::move(stage); }
    void beginTransfer(std::string remoteName, std::optional<std::uint64_t> totalBytes);
    void setTotalBytes(std::optional<std::uint64_t> totalBytes) noexcept { totalBytes_ = totalBytes; }
    void addBytes(std::uint64_t count) noexcept { bytesDone_ += count; }
    void endTransfer();

private:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds HookInterval{100};

    std::chrono::seconds limit() const noexcept;
    [[noreturn]] void timedOut(std::chrono::seconds limit);
    void callHook();

    boost::asio::io_context context_{1};
    WaitHook hook_;
    Timeouts timeouts_;
    bool connecting_ = false;
    std::optional<std::chrono::seconds> quietLimit_;
    std::vector<Channel*> channels_;
    Clock::time_point nextHook_ = Clock::now() + HookInterval;
    Clock::time_point lastActivity_ = Clock::now();
    std::string peer_;
    std::string stage_;
    std::string remoteName_;
    std::uint64_t bytesDone_ = 0;
    std::optional<std::uint64_t> totalBytes_;
};

} // namespace qvn::net
