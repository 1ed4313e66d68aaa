#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "net/DataStreams.h"
#include "platform/Error.h"
#include "platform/File.h"

// The local side of the FTP transfers, on path texts through the platform
// layer.
namespace qvn::transfer {

// Upload data read from an open file, from its first byte, held to the size
// the file had when it was opened: a file that another program shortens,
// extends or rewrites meanwhile raises FileChangedError instead of being sent
// as if it were whole.
class FileSource : public net::DataSource {
public:
    explicit FileSource(platform::File& file);
    std::size_t read(char* buffer, std::size_t size) override;
    std::optional<std::uint64_t> size() const override { return expected_; }
    // Whether the transfer asked for data: the server had accepted it.
    bool started() const { return started_; }

private:
    void checkUnchanged();

    platform::File& file_;
    std::uint64_t expected_;
    std::uint64_t done_ = 0;
    bool started_ = false;
};

// A file changed while it was being sent.
class FileChangedError : public Error {
public:
    using Error::Error;
};

// The local file a download makes: written under a temporary name in the
// same folder, given its own name only once the transfer is complete and
// checked and the data is on the disk, the folder flushed too. Never replaces
// a file that exists; a download that fails leaves nothing behind.
class LocalDownloadTarget : public net::DownloadTarget {
public:
    explicit LocalDownloadTarget(std::string pathText) : pathText_(std::move(pathText)) {}
    // A file or a folder of the name.
    bool exists() const override;
    std::unique_ptr<net::DataSink> create() override;

private:
    std::string pathText_;
};

} // namespace qvn::transfer
