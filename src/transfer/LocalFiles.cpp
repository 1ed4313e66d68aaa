#include "transfer/LocalFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string_view>
#include <vector>

#include "platform/Error.h"
#include "platform/FileSearch.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"

namespace qvn::transfer {

namespace {

constexpr const char* PartialPrefix = "~qvn-";
constexpr const char* PartialSuffix = ".partial";

[[noreturn]] void cannotCreate(const std::string& pathText, int code)
{
    throw platform::FileError("Cannot create file \"" + pathText + "\". " + systemErrorMessage(code), code, pathText);
}

// A failure of the temporary file told of the file it stands for.
[[noreturn]] void failedFor(const std::string& target, const platform::FileError& error, const char* verb)
{
    throw platform::FileError(std::string(verb) + " \"" + target + "\". " + systemErrorMessage(error.systemCode()),
                              error.systemCode(), target);
}

// FNV-1a of the remote name: the part of a partial download's name that
// tells which file it belongs to, whatever the length of that file's name.
std::string nameKey(const std::string& name)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// The name of a partial download of one version of a file; nullopt when the
// server's time has characters no name should carry.
std::optional<std::string> partialName(const std::string& remoteName, const net::RemoteStamp& stamp)
{
    for (const char c : stamp.modified)
        if (!((c >= '0' && c <= '9') || c == '.'))
            return std::nullopt;
    return PartialPrefix + nameKey(remoteName) + "-" + std::to_string(stamp.size) + "-" + stamp.modified +
           PartialSuffix;
}

// Writes a download under a temporary name and flushes it to the disk as it
// arrives, a window behind, so the sync that makes it complete has little
// left to do. Commit gives it its name; a failure keeps it as a partial
// download when it may, else it is removed.
class FileSink : public net::DataSink {
public:
    FileSink(std::string temporary, std::string target, std::optional<std::string> partial)
        : temporary_(std::move(temporary)), target_(std::move(target)), partial_(std::move(partial)),
          file_(platform::File::open(temporary_, platform::Access::ReadWrite, platform::Share::Exclusive))
    {
        offset_ = static_cast<std::uint64_t>(file_.seek(0, platform::SeekFrom::End));
        written_ = flushed_ = previous_ = static_cast<std::int64_t>(offset_);
    }
    ~FileSink() override
    {
        if (committed_)
            return;
        try {
            file_.close();
        } catch (const platform::FileError&) {
            // The file goes anyway.
        }
        platform::deleteFile(temporary_);
    }
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    void write(const char* data, std::size_t size) override
    {
        try {
            file_.write(data, size);
        } catch (const platform::FileError& error) {
            failedFor(target_, error, "Cannot write file");
        }
        written_ += static_cast<std::int64_t>(size);
        if (written_ - flushed_ >= window) {
            file_.writeBehind(flushed_, written_ - flushed_, previous_, flushed_ - previous_);
            previous_ = flushed_;
            flushed_ = written_;
        }
    }

    void commit() override
    {
        try {
            file_.sync();
            file_.close();
        } catch (const platform::FileError& error) {
            failedFor(target_, error, "Cannot write file");
        }
        if (!platform::renameNoReplace(temporary_, target_))
            cannotCreate(target_, errno);
        committed_ = true;
        const std::string folder = platform::extractFilePath(target_);
        if (!platform::syncFolder(folder.empty() ? "." : folder))
            cannotCreate(target_, errno);
    }

    std::uint64_t resumeOffset() const override { return offset_; }

    void replay(const std::function<void(std::string_view)>& consume) override
    {
        std::vector<char> buffer(1 << 20);
        file_.seek(0);
        for (std::uint64_t left = offset_; left > 0;) {
            const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
            const std::size_t count = file_.read(buffer.data(), wanted);
            if (count == 0)
                break;
            consume({buffer.data(), count});
            left -= count;
        }
        file_.seek(static_cast<std::int64_t>(offset_));
    }

    void restart() override
    {
        file_.truncate(0);
        file_.seek(0);
        offset_ = 0;
        written_ = flushed_ = previous_ = 0;
    }

    void keepPartial() noexcept override
    {
        if (!partial_ || written_ == 0)
            return;
        try {
            file_.sync();
            file_.close();
            const std::string kept = platform::extractFilePath(target_) + *partial_;
            if (!platform::renameFile(temporary_, kept))
                return;
            committed_ = true; // nothing left to remove
            platform::syncFolder(platform::extractFilePath(target_));
        } catch (const std::exception&) {
            // Without a partial download the next run starts over.
        }
    }

private:
    static constexpr std::int64_t window = 8 << 20;
    std::string temporary_;
    std::string target_;
    std::optional<std::string> partial_;
    platform::File file_;
    std::uint64_t offset_ = 0;
    std::int64_t written_ = 0;
    std::int64_t flushed_ = 0;  // writing to the disk started up to here
    std::int64_t previous_ = 0; // on the disk up to here once the last window settled
    bool committed_ = false;
};

// Takes up the partial download of this version of the file into a new
// temporary, and removes partial downloads of other versions of it.
void takeUpPartial(const std::string& folder, const std::string& remoteName, const std::optional<std::string>& wanted,
                   const std::string& temporary)
{
    const std::string prefix = PartialPrefix + nameKey(remoteName) + "-";
    for (const auto& entry : platform::findFiles(folder + prefix + "*" + PartialSuffix, platform::attr::AnyFile)) {
        const std::string path = folder + entry.name;
        if (wanted && entry.name == *wanted)
            platform::renameFile(path, temporary); // a refusal only means starting over
        else
            platform::deleteFile(path);
    }
}

} // namespace

FileSource::FileSource(platform::File& file, const platform::FileIdentity& opened)
    : file_(file), opened_(opened), expected_(static_cast<std::uint64_t>(opened.size))
{
    file_.seek(0);
}

std::size_t FileSource::read(char* buffer, std::size_t size)
{
    const std::uint64_t left = expected_ - done_;
    const std::size_t wanted = left < size ? static_cast<std::size_t>(left) : size;
    if (wanted == 0) {
        checkUnchanged();
        return 0;
    }
    const std::size_t count = file_.read(buffer, wanted);
    done_ += count;
    if (count < wanted)
        checkUnchanged();
    return count;
}

void FileSource::skip(std::uint64_t count)
{
    done_ += count;
    file_.seek(static_cast<std::int64_t>(done_));
}

void FileSource::checkUnchanged()
{
    char extra = 0;
    const bool grew = file_.read(&extra, 1) != 0;
    const platform::FileIdentity now = file_.identity();
    // The name must still stand for the file that was sent, as it was.
    const std::optional<platform::FileIdentity> named = platform::fileIdentityOf(file_.pathText());
    if (done_ != expected_ || grew || now != opened_ || named != opened_)
        throw FileChangedError("The file \"" + file_.pathText() + "\" changed while it was sent: " +
                                   std::to_string(expected_) + " bytes when opened, " + std::to_string(now.size) +
                                   " now, " + std::to_string(done_) + " read" +
                                   (now.size == opened_.size ? ", written to or replaced meanwhile." : "."),
                               0, file_.pathText());
}

bool LocalDownloadTarget::exists() const
{
    // A device name exists on Windows without being a file: the name is
    // refused for what it is.
    platform::checkNewFileName(pathText_);
    return platform::fileExists(pathText_) || platform::directoryExists(pathText_);
}

std::unique_ptr<net::DataSink> LocalDownloadTarget::create(const std::optional<net::RemoteStamp>& stamp)
{
    const std::string folder = platform::extractFilePath(platform::expandPathText(pathText_));
    std::string temporary;
    try {
        temporary = platform::createTempFile(folder, "~qvn");
    } catch (const platform::FileError& error) {
        cannotCreate(pathText_, error.systemCode());
    }
    try {
        const std::string remoteName = platform::extractFileName(pathText_);
        const std::optional<std::string> partial = stamp ? partialName(remoteName, *stamp) : std::nullopt;
        takeUpPartial(folder, remoteName, partial, temporary);
        return std::make_unique<FileSink>(temporary, pathText_, partial);
    } catch (...) {
        platform::deleteFile(temporary);
        throw;
    }
}

bool isPartialDownload(const std::string& name)
{
    return std::string_view(name).starts_with(PartialPrefix) && std::string_view(name).ends_with(PartialSuffix);
}

} // namespace qvn::transfer
