#pragma once

#include <memory>
#include <string>

#include "net/DataStreams.h"
#include "platform/File.h"

// The local side of the FTP transfers, on path texts through the platform
// layer.
namespace qvn::transfer {

// Upload data read from an open file, from its first byte.
class FileSource : public net::DataSource {
public:
    explicit FileSource(platform::File& file) : file_(file) {}
    std::size_t read(char* buffer, std::size_t size) override { return file_.read(buffer, size); }

private:
    platform::File& file_;
};

// The local file a download creates: never one that exists already, and
// counted as complete only once it is on the disk.
class LocalDownloadTarget : public net::DownloadTarget {
public:
    explicit LocalDownloadTarget(std::string pathText) : pathText_(std::move(pathText)) {}
    bool exists() const override;
    std::unique_ptr<net::DataSink> create() override;

private:
    std::string pathText_;
};

} // namespace qvn::transfer
