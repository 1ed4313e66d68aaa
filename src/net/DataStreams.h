#pragma once

#include <cstddef>
#include <memory>

// Where the client's file data comes from and goes to, so that the client
// never touches local files itself.
namespace qvn::net {

// The bytes of an upload, from the first on.
class DataSource {
public:
    virtual ~DataSource() = default;
    // Up to size bytes; 0 at the end.
    virtual std::size_t read(char* buffer, std::size_t size) = 0;
};

// The bytes of a download.
class DataSink {
public:
    virtual ~DataSink() = default;
    virtual void write(const char* data, std::size_t size) = 0;
    // The transfer is complete: make the data durable (flush to disk).
    virtual void commit() = 0;
};

// The local file a download goes into.
class DownloadTarget {
public:
    virtual ~DownloadTarget() = default;
    virtual bool exists() const = 0;
    // Creates the (empty) local file.
    virtual std::unique_ptr<DataSink> create() = 0;
};

} // namespace qvn::net
