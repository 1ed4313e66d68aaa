#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>

#include "net/WaitHook.h"

namespace qvn::net {

class Channel;

// The client's waits: runs the pending network operations until a condition
// holds, calling the wait hook at least every 100 ms meanwhile.
class EventLoop {
public:
    explicit EventLoop(WaitHook hook);

    boost::asio::io_context& context() noexcept { return context_; }

    // The open channels, closed all at once when the hook raises so that
    // their pending operations end before the error passes on.
    void addChannel(Channel* channel);
    void removeChannel(Channel* channel) noexcept;

    // Runs until done() holds.
    void runUntil(const std::function<bool()>& done);

    // What the hook is told.
    void beginTransfer(std::string remoteName);
    void addBytes(std::uint64_t count) noexcept { bytesDone_ += count; }
    void endTransfer();

private:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds HookInterval{100};

    void callHook();

    boost::asio::io_context context_{1};
    WaitHook hook_;
    std::vector<Channel*> channels_;
    Clock::time_point nextHook_ = Clock::now() + HookInterval;
    std::string remoteName_;
    std::uint64_t bytesDone_ = 0;
};

} // namespace qvn::net
