#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Where the client's file data comes from and goes to, so that the client
// never touches local files itself.
namespace qvn::net {

// The bytes of an upload, from the first on.
class DataSource {
public:
    virtual ~DataSource() = default;
    // Up to size bytes; 0 at the end.
    virtual std::size_t read(char* buffer, std::size_t size) = 0;
    // The count of bytes the source holds, when known (for progress).
    virtual std::optional<std::uint64_t> size() const { return std::nullopt; }
    // The open file the bytes are in, from its first byte on, when the system
    // may send them from it straight to a plain connection (its descriptor);
    // nullopt when the bytes must be read. The client then reports what went
    // with skip(), and still calls read() at the end, which checks the file.
    virtual std::optional<int> fileDescriptor() const { return std::nullopt; }
    virtual void skip(std::uint64_t count) { static_cast<void>(count); }
};

// What identifies one version of a remote file: its size and modification
// time (MDTM). A partial download kept under a stamp is taken up again only
// for a file of the same stamp.
struct RemoteStamp {
    std::uint64_t size = 0;
    std::string modified;
};

// The bytes of a download. A sink that goes without commit leaves nothing
// behind under the download's name.
class DataSink {
public:
    virtual ~DataSink() = default;
    virtual void write(const char* data, std::size_t size) = 0;
    // The transfer is complete and checked: make the data durable under its
    // name (flushed to disk).
    virtual void commit() = 0;

    // The bytes already there from a partial download of an earlier run that
    // the sink took up (0: it starts empty); the transfer goes on from there.
    virtual std::uint64_t resumeOffset() const { return 0; }
    // Passes those bytes to a consumer, in order (to hash the whole file).
    virtual void replay(const std::function<void(std::string_view)>& consume) { static_cast<void>(consume); }
    // The server will not resume: drop the bytes taken up and start empty.
    virtual void restart() {}
    // The transfer failed with the bytes so far a true beginning of the file:
    // keep them, flushed, for a later run to resume. Never raises.
    virtual void keepPartial() noexcept {}
};

// The local file a download goes into.
class DownloadTarget {
public:
    virtual ~DownloadTarget() = default;
    // Whether the local file is there already. Raises, before anything is
    // sent, when the name cannot be made locally.
    virtual bool exists() const = 0;
    // Starts the local file (not yet under its name). With the remote file's
    // stamp, a partial download kept for that very version may be taken up
    // (the sink's resumeOffset), and a failure may keep one (keepPartial).
    virtual std::unique_ptr<DataSink> create(const std::optional<RemoteStamp>& stamp) = 0;
};

} // namespace qvn::net
