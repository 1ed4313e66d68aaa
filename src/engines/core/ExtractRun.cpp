#include "ExtractRun.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <future>
#include <memory>
#include <mutex>
#include <sys/stat.h>

#include "Destination.h"
#include "EngineError.h"
#include "EntryExtractor.h"
#include "EntryNames.h"
#include "Fd.h"
#include "WorkerPool.h"
#include "ZipDirectory.h"
#include "engines/EngineAbi.h"
#include "platform/FileSearch.h"

namespace qvn::engines {

namespace {

constexpr std::int64_t kWindowBytes = 64 << 20;

bool memberMatches(const std::string& member, const std::string& entryName)
{
    std::string name = entryName;
    std::replace(name.begin(), name.end(), '/', '\\');
    std::string pattern = member;
    std::replace(pattern.begin(), pattern.end(), '/', '\\');
    if (platform::matchesWildcard(name, pattern))
        return true;
    if (pattern.find('\\') != std::string::npos)
        return false;
    auto slash = name.find_last_of('\\', name.size() > 1 ? name.size() - 2 : 0);
    return slash != std::string::npos && platform::matchesWildcard(name.substr(slash + 1), pattern);
}

bool supported(const EntryInfo& e)
{
    return (e.method == method::Stored || e.method == method::Deflated) &&
           (e.flags & flag::StrongEncryption) == 0 && !e.isSymlink() && e.size <= kMaxSize &&
           e.compressedSize <= kMaxSize;
}

// The password the workers try first: the block's, then the last accepted.
class SharedPassword {
public:
    explicit SharedPassword(std::optional<std::string> initial) : value_(std::move(initial)) {}
    std::optional<std::string> get() const
    {
        std::lock_guard lock(mutex_);
        return value_;
    }
    void set(std::string value)
    {
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
    }

private:
    mutable std::mutex mutex_;
    std::optional<std::string> value_;
};

class Extractor {
public:
    Extractor(const ExtractOptions& options, Reporter& reporter)
        : options_(options), reporter_(reporter), password_(options.password)
    {
    }

    std::int32_t run()
    {
        Fd archive(::open(options_.hostArchive.c_str(), O_RDONLY | O_CLOEXEC));
        struct stat st{};
        if (!archive.valid() || ::fstat(archive.get(), &st) != 0)
            throw IoError("cannot open the archive", errno, options_.hostArchive);
        directory_ = readZipDirectory(archive.get(), st.st_size);
        Destination destination(options_.hostDestination);
        source_ = {archive.get(), directory_.directoryOffset, options_.verifyCrc};
        destination_ = &destination;

        select();
        reporter_.batch(static_cast<std::int32_t>(items_.size()), static_cast<std::int32_t>(totalBytes_));
        for (const auto& n : notices_)
            reporter_.skipped(n.name, n.code, n.systemCode);
        std::int32_t extracted = extractAll();
        if (!stopped_)
            reporter_.endBatch();
        return extracted;
    }

private:
    struct Notice {
        std::string name;
        int code;
        int systemCode;
    };

    struct Pending {
        std::size_t item;
        std::future<Extracted> result;
        std::shared_ptr<std::atomic<std::int64_t>> progress;
    };

    void select()
    {
        std::vector<bool> matched(options_.members.size(), false);
        for (const auto& entry : directory_.entries) {
            bool chosen = options_.members.empty();
            for (std::size_t i = 0; i < options_.members.size(); ++i)
                if (memberMatches(options_.members[i], entry.name))
                    chosen = matched[i] = true;
            if (chosen)
                consider(entry);
        }
        for (std::size_t i = 0; i < options_.members.size(); ++i)
            if (!matched[i])
                notices_.push_back({options_.members[i], QVN_SKIP_NO_MATCH, 0});
    }

    void consider(const EntryInfo& entry)
    {
        bool directory = entry.isDirectory();
        if (directory && (!options_.recreateFolders || options_.freshen))
            return;
        auto parts = safeNameParts(entry.name);
        if (!parts)
            return notices_.push_back({entry.name, QVN_SKIP_UNSAFE_NAME, 0});
        if (!supported(entry) || totalBytes_ + entry.size > kMaxSize)
            return notices_.push_back({entry.name, QVN_SKIP_UNSUPPORTED, 0});
        if (!options_.recreateFolders)
            parts->erase(parts->begin(), parts->end() - 1);
        if (!directory) {
            struct stat st{};
            bool exists = existing(*parts, st);
            if (exists && options_.neverOverwrite)
                return notices_.push_back({entry.name, QVN_SKIP_KEPT, 0});
            if (!exists && options_.freshen)
                return notices_.push_back({entry.name, QVN_SKIP_NOT_PRESENT, 0});
        }
        totalBytes_ += entry.size;
        items_.push_back({&entry, std::move(*parts), directory});
    }

    bool existing(const std::vector<std::string>& parts, struct stat& st) const
    {
        try {
            Fd folder = destination_->folderOf(parts, false);
            return folder.valid() && Destination::lookup(folder.get(), parts.back(), st);
        } catch (const IoError&) {
            return false;
        }
    }

    void fill(WorkerPool& pool, std::deque<Pending>& window, std::size_t& next, std::int64_t& bytes)
    {
        std::size_t maxPending = 64 + 8 * static_cast<std::size_t>(pool.size());
        while (next < items_.size() && bytes < kWindowBytes && window.size() < maxPending) {
            const ExtractItem& item = items_[next];
            auto progress = std::make_shared<std::atomic<std::int64_t>>(0);
            std::future<Extracted> result;
            if (item.directory) {
                std::promise<Extracted> none;
                none.set_value({});
                result = none.get_future();
            } else {
                result = submit(pool, [this, &item, progress, &pool] {
                    return extractEntry(source_, item, *destination_, password_.get(), *progress, pool.stoppingFlag());
                });
            }
            bytes += item.entry->compressedSize;
            window.push_back({next++, std::move(result), std::move(progress)});
        }
    }

    std::int32_t extractAll()
    {
        WorkerPool pool;
        std::deque<Pending> window;
        std::size_t next = 0;
        std::int64_t bytes = 0;
        std::int32_t extracted = 0;
        try {
            for (;;) {
                fill(pool, window, next, bytes);
                if (window.empty())
                    break;
                Pending pending = std::move(window.front());
                window.pop_front();
                bytes -= items_[pending.item].entry->compressedSize;
                if (finish(pending))
                    ++extracted;
            }
        } catch (const RunStopped&) {
            // Stopped by the caller: the files already in place stay.
            stopped_ = true;
        }
        return extracted;
    }

    // Takes one member through its messages and questions; true when it
    // ended up in place.
    bool finish(Pending& pending)
    {
        const ExtractItem& item = items_[pending.item];
        const EntryInfo& entry = *item.entry;
        reporter_.beginFile(entry.name, entry.size);
        if (item.directory)
            return makeFolder(item);
        std::int64_t reported = 0;
        auto report = [&] {
            std::int64_t now = pending.progress->load();
            reporter_.progress(now - reported);
            reported = now;
        };
        while (pending.result.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
            report();
            reporter_.tick();
        }
        Extracted result = pending.result.get();
        if (result.outcome == Outcome::NeedPassword && !retryWithPassword(item, result, *pending.progress))
            return false;
        report();
        reporter_.endFile();
        switch (result.outcome) {
        case Outcome::Done:
            break;
        case Outcome::Damaged:
            reporter_.trace(entry.name + ": " + result.reason);
            if (!reporter_.askExtractDamaged(entry.name))
                return skip(entry, QVN_SKIP_DAMAGED);
            break;
        case Outcome::CannotRead:
            reporter_.trace(entry.name + ": " + result.reason);
            return skip(entry, QVN_SKIP_CANNOT_READ, result.systemCode);
        case Outcome::CannotWrite:
            reporter_.trace(entry.name + ": " + result.reason);
            return skip(entry, QVN_SKIP_CANNOT_WRITE, result.systemCode);
        case Outcome::NeedPassword:
        case Outcome::Stopped:
            return false;
        }
        return place(item, result);
    }

    bool retryWithPassword(const ExtractItem& item, Extracted& result, std::atomic<std::int64_t>& progress)
    {
        const EntryInfo& entry = *item.entry;
        std::optional<std::string> password = password_.get();
        if (!password || !passwordOpens(source_, entry, *password)) {
            password = askPassword(entry);
            if (!password)
                return skip(entry, QVN_SKIP_NO_PASSWORD);
            password_.set(*password);
        }
        std::atomic<bool> never{false};
        result = extractEntry(source_, item, *destination_, password, progress, never);
        return true;
    }

    std::optional<std::string> askPassword(const EntryInfo& entry)
    {
        int tries = options_.passwordTries > 0 ? options_.passwordTries : 3;
        for (int left = tries; left > 0; --left) {
            std::string password;
            if (!reporter_.askPassword(entry.name, left, password))
                return std::nullopt;
            if (passwordOpens(source_, entry, password))
                return password;
        }
        return std::nullopt;
    }

    bool place(const ExtractItem& item, Extracted& result)
    {
        const EntryInfo& entry = *item.entry;
        const std::string& name = item.parts.back();
        struct stat st{};
        if (Destination::lookup(result.folder.get(), name, st)) {
            if (S_ISDIR(st.st_mode))
                return skip(entry, QVN_SKIP_CANNOT_WRITE, EISDIR);
            if (options_.neverOverwrite || !reporter_.askOverwrite(entry.name, st.st_mtime < entry.modified()))
                return skip(entry, QVN_SKIP_KEPT);
        }
        int rc = result.temp->close();
        if (rc == 0)
            rc = result.temp->commitAs(result.folder.get(), name);
        if (rc != 0)
            return skip(entry, QVN_SKIP_CANNOT_WRITE, rc);
        return true;
    }

    bool makeFolder(const ExtractItem& item)
    {
        std::vector<std::string> parts = item.parts;
        parts.emplace_back(); // the folder itself, then an empty name
        try {
            destination_->folderOf(parts, true);
        } catch (const IoError& e) {
            return skip(*item.entry, QVN_SKIP_CANNOT_WRITE, e.systemCode());
        }
        return true;
    }

    bool skip(const EntryInfo& entry, int code, int systemCode = 0)
    {
        reporter_.skipped(entry.name, code, systemCode);
        return false;
    }

    const ExtractOptions& options_;
    Reporter& reporter_;
    SharedPassword password_;
    ZipDirectory directory_;
    ExtractSource source_;
    const Destination* destination_ = nullptr;
    std::vector<ExtractItem> items_;
    std::vector<Notice> notices_;
    std::int64_t totalBytes_ = 0;
    bool stopped_ = false;
};

} // namespace

std::int32_t runExtract(const ExtractOptions& options, Reporter& reporter)
{
    return Extractor(options, reporter).run();
}

} // namespace qvn::engines
