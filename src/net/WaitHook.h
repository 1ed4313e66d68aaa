#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace qvn::net {

// What the client is waiting on: the step it is in ("Connecting to
// host:port", "Logging in"; empty once logged in), the remote name of the
// running transfer (empty between transfers), the data bytes moved so far in
// it and, when the server told it, the size of the file.
struct WaitStatus {
    std::string_view stage;
    std::string_view remoteName;
    std::uint64_t bytesDone = 0;
    std::optional<std::uint64_t> totalBytes;
};

// Called at least every 100 ms while the client waits on the network or
// streams data, so that a window can repaint, show progress and offer a way
// out. When it raises (the user cancelled), the running transfer is aborted,
// the connection dropped and the error passes on.
using WaitHook = std::function<void(const WaitStatus&)>;

} // namespace qvn::net
