#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace qvn::net {

// What the client is waiting on: the remote name of the running transfer
// (empty between transfers) and the data bytes moved so far in it.
struct WaitStatus {
    std::string_view remoteName;
    std::uint64_t bytesDone = 0;
};

// Called at least every 100 ms while the client waits on the network or
// streams data, so that a window can repaint and show progress. When it
// raises, the client drops its connection and the error passes on.
using WaitHook = std::function<void(const WaitStatus&)>;

} // namespace qvn::net
