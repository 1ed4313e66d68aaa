#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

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
};

// The local file a download goes into.
class DownloadTarget {
public:
    virtual ~DownloadTarget() = default;
    virtual bool exists() const = 0;
    // Starts the local file (empty, not yet under its name).
    virtual std::unique_ptr<DataSink> create() = 0;
};

} // namespace qvn::net
