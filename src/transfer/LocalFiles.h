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

// Upload data read from an open file, from its first byte, held to the state
// the file had when it was opened: a file that another program shortens,
// extends, rewrites (even at the same size) or replaces meanwhile raises
// FileChangedError at the end instead of being sent as if it were whole.
// On Linux the system may send it straight from the file.
class FileSource : public net::DataSource {
public:
    FileSource(platform::File& file, const platform::FileIdentity& opened);
    std::size_t read(char* buffer, std::size_t size) override;
    std::optional<std::uint64_t> size() const override { return expected_; }
    std::optional<int> fileDescriptor() const override { return file_.descriptor(); }
    void skip(std::uint64_t count) override;

private:
    void checkUnchanged();

    platform::File& file_;
    platform::FileIdentity opened_;
    std::uint64_t expected_;
    std::uint64_t done_ = 0;
};

// A file changed while it was being sent.
class FileChangedError : public Error {
public:
    using Error::Error;
};

// The local file a download makes: written under a temporary name in the
// same folder, given its own name only once the transfer is complete and
// checked and the data is on the disk, the folder flushed too. Never replaces
// a file that exists; a name the disk cannot take is refused before anything
// is made. A download that fails leaves nothing behind under a real name:
// with the remote file's stamp, what arrived is kept flushed as a partial
// download ("~qvn-<id>-<size>-<time>.partial", of that version of that file)
// that the next run resumes; otherwise nothing is left at all.
class LocalDownloadTarget : public net::DownloadTarget {
public:
    explicit LocalDownloadTarget(std::string pathText) : pathText_(std::move(pathText)) {}
    // A file or a folder of the name; raises platform::FileError when the
    // disk cannot take the name.
    bool exists() const override;
    std::unique_ptr<net::DataSink> create(const std::optional<net::RemoteStamp>& stamp) override;

private:
    std::string pathText_;
};

// Whether a name of a download folder is a partial download kept for a
// later run.
bool isPartialDownload(const std::string& name);

} // namespace qvn::transfer
