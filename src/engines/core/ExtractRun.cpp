/*
 * Extracts or tests the chosen members of a zip archive, with workers unpacking ahead while the
 * calling thread handles everything the user sees. The directory is read and the whole item list
 * settled first, because workers reach items by index while the list must no longer change.
 * Batches then go to a pool within a bounded window and are finished in list order, whichever
 * worker is done first. Passwords, damage and overwrite questions are settled as each member is
 * finished, and only then is its temporary file renamed into place.
 */
#include "ExtractRun.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <optional>

#include "Destination.h"
#include "EngineError.h"
#include "EntryExtractor.h"
#include "EntryNames.h"
#include "HostIo.h"
#include "Notice.h"
#include "WorkerPool.h"
#include "ZipDirectory.h"
#include "engines/EngineAbi.h"
#include "platform/FileSearch.h"

namespace qvn::engines {

namespace {

// Limits on compressed bytes handed out and not yet collected. The window is tested before a batch
// is added, so one large member may overshoot it: at 63 MiB a 500 MiB member still enters, but
// nothing follows until the total falls below 64 MiB.
constexpr std::int64_t kWindowBytes = 64 << 20;
constexpr std::int64_t kBatchBytes = 1 << 20;
constexpr std::size_t kBatchItems = 256;

// Tries the whole name first, then the last part alone if the pattern has no separator. So "a.txt"
// finds "docs/a.txt", while "other\a.txt" does not. Both sides are brought to backslashes, so
// either slash works in a pattern.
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
    // The search starts before the last character so that a folder's closing slash is passed over:
    // "docs\sub\" gives "sub\", not an empty name.
    auto slash = name.find_last_of('\\', name.size() > 1 ? name.size() - 2 : 0);
    return slash != std::string::npos && platform::matchesWildcard(name.substr(slash + 1), pattern);
}

// Why this engine cannot extract an entry (a QVN_UNSUPPORTED_ value), or 0.
int unsupportedDetail(const EntryInfo& e)
{
    if (e.isSymlink())
        return QVN_UNSUPPORTED_LINK;
    auto method = dataMethodOf(e);
    if (!method)
        return QVN_UNSUPPORTED_ENCRYPTION;
    if (*method != method::Stored && *method != method::Deflated)
        return QVN_UNSUPPORTED_METHOD;
    // Both sizes must fit; a size of exactly kMaxSize is still accepted.
    return e.size > kMaxSize || e.compressedSize > kMaxSize ? QVN_UNSUPPORTED_SIZE : 0;
}

// The password the workers try first: the block's, then the last accepted.
class SharedPassword {
public:
    explicit SharedPassword(std::optional<std::string> initial) : value_(std::move(initial)) {}
    std::optional<std::string> get() const
    {
        // The caller gets a copy made under the lock, so a worker keeps a stable string while the
        // calling thread stores a newer password.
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

// Serves a single run. It keeps references to the options and the reporter, which must outlive it,
// and its items point into directory_.entries, so that vector must not change after select().
class Extractor {
public:
    Extractor(const ExtractOptions& options, Reporter& reporter)
        : options_(options), reporter_(reporter), password_(options.password)
    {
    }

    std::int32_t run()
    {
        Fd archive = host::openFile(options_.hostArchive, true);
        const std::optional<host::Status> status = archive.valid() ? host::statusOf(archive) : std::nullopt;
        if (!status)
            throw IoError("cannot open the archive", errno, options_.hostArchive);
        directory_ = readZipDirectory(archive.get(), status->size);
        refuseOverlaps(directory_, entryDataOffsets(archive.get(), directory_));
        // From here on an entry is known by its name as text: the file it
        // becomes, the members it matches and the messages about it.
        for (EntryInfo& entry : directory_.entries)
            entry.name = entry.nameText();
        // A test reads the members and writes nothing, so it needs no destination.
        std::optional<Destination> destination;
        // The Destination lives in this call's frame and destination_ merely points to it, as
        // source_ holds the number of the local archive descriptor. Neither may be used after
        // run() returns.
        if (!options_.testOnly)
            destination_ = &destination.emplace(options_.hostDestination);
        // A test checks the CRC even when the options turn it off, since checking is all it does.
        source_ = {archive.get(), directory_.directoryOffset, options_.verifyCrc || options_.testOnly};

        select();
        // The totals are announced before any notice or file. consider() keeps totalBytes_ within
        // kMaxSize, so the sum stays in range for the reporter.
        reporter_.batch(static_cast<std::int32_t>(items_.size()), static_cast<std::int32_t>(totalBytes_));
        for (const auto& n : notices_)
            reporter_.skipped(n.name, n.code, n.detail);
        std::int32_t extracted = extractAll();
        // A stopped run sends no end of batch, yet still returns the number of members finished
        // before the stop.
        if (!stopped_)
            reporter_.endBatch();
        return extracted;
    }

private:
    // One batch: items_ from first up to but not including last. bytes is its compressed size,
    // added to the window on hand-over and taken off again when the batch is collected.
    struct Pending {
        std::size_t first;
        std::size_t last;
        std::int64_t bytes;
        std::future<std::vector<Extracted>> results;
        std::shared_ptr<std::atomic<std::int64_t>> progress;
    };

    void select()
    {
        std::vector<bool> matched(options_.members.size(), false);
        for (const auto& entry : directory_.entries) {
            bool chosen = options_.members.empty();
            // Every pattern is tried even after one has matched. With "*.txt" and "a.txt" both
            // given, stopping at the first would report "a.txt" as matching nothing.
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

    // Decides a member's fate before any work is spent on it: it becomes an item, a notice, or,
    // for some folders, nothing at all. Notices are collected here and reported once the totals
    // are known.
    void consider(const EntryInfo& entry)
    {
        bool directory = entry.isDirectory();
        if (directory && (!options_.recreateFolders || options_.freshen || options_.testOnly))
            return;
        // The destination itself: there already, nothing to create.
        if (directory && namesTheDestination(entry.name, !entry.madeOnUnix()))
            return;
        // Refused before anything is created: a name that could leave the
        // destination, or one too long for this host below it.
        auto parts = safeNameParts(entry.name, !entry.madeOnUnix());
        // The 1 is the separator, and the bound is exclusive to leave room for the closing null.
        // With a PATH_MAX of 4096 and a destination of 20 bytes, a name of 4074 passes and one of
        // 4075 is refused.
        if (!parts || host::hostLength(options_.hostDestination) + 1 + host::hostLength(entry.name) >= PATH_MAX)
            return notices_.push_back({entry.name, QVN_SKIP_UNSAFE_NAME, 0});
        if (int detail = unsupportedDetail(entry))
            return notices_.push_back({entry.name, QVN_SKIP_UNSUPPORTED, detail});
        // A refused member adds nothing to the total, so a smaller one later in the archive may
        // still fit.
        if (totalBytes_ + entry.size > kMaxSize)
            return notices_.push_back({entry.name, QVN_SKIP_UNSUPPORTED, QVN_UNSUPPORTED_RUN_LIMIT});
        // Without folders only the last part is kept: "a/b/c.txt" becomes "c.txt". Different
        // members can thus end up with the same target.
        if (!options_.recreateFolders)
            parts->erase(parts->begin(), parts->end() - 1);
        // An early look that saves extracting what would be dropped anyway. It does not replace
        // the check in place(), because the target may appear in the meantime.
        if (!directory && !options_.testOnly) {
            bool exists = existing(*parts).has_value();
            if (exists && options_.neverOverwrite)
                return notices_.push_back({entry.name, QVN_SKIP_KEPT, QVN_KEPT_EXISTING});
            if (!exists && options_.freshen)
                return notices_.push_back({entry.name, QVN_SKIP_NOT_PRESENT, 0});
        }
        totalBytes_ += entry.size;
        items_.push_back({&entry, std::move(*parts), directory});
    }

    std::optional<host::Status> existing(const std::vector<std::string>& parts) const
    {
        try {
            auto folder = destination_->folderOf(parts, false);
            return folder ? host::statusAt(*folder, parts.back()) : std::nullopt;
        } catch (const IoError&) {
            // A folder that cannot be opened counts as holding no file. A freshen then skips the
            // member as not present; otherwise place() meets the error and reports it.
            return std::nullopt;
        }
    }

    // Small members travel in batches, so that each hand-over carries a
    // fair amount of work; a large one goes alone and reports its progress
    // as it is written.
    void fill(WorkerPool& pool, std::deque<Pending>& window, std::size_t& next, std::int64_t& bytes)
    {
        // Bounds the number of batches as well as their bytes, since tiny or empty members would
        // hardly move the byte count. A pool of 8 allows 36.
        std::size_t maxPending = 4 + 4 * static_cast<std::size_t>(pool.size());
        while (next < items_.size() && bytes < kWindowBytes && window.size() < maxPending) {
            std::size_t first = next;
            std::int64_t batchBytes = 0;
            // Takes at least one item, so a large member still gets a batch. Large is judged by
            // unpacked size, the batch total by compressed size, which is tested before adding:
            // two members of 600 KiB each make a batch of 1200 KiB, and the next starts another.
            do
                batchBytes += items_[next++].entry->compressedSize;
            while (next < items_.size() && items_[next].entry->size <= kBatchBytes && batchBytes < kBatchBytes &&
                   next - first < kBatchItems && items_[first].entry->size <= kBatchBytes);
            auto progress = std::make_shared<std::atomic<std::int64_t>>(0);
            std::size_t last = next;
            // The range is captured by value because next moves on. The Extractor and the pool are
            // captured by reference and must outlive the task, while the progress counter is
            // shared and lives as long as either side needs it.
            auto results = submit(pool, [this, first, last, progress, &pool] {
                std::vector<Extracted> out(last - first);
                for (std::size_t i = first; i < last; ++i) {
                    // A folder's slot stays empty to keep results in step with items; finish()
                    // creates the folder on the calling thread.
                    if (!items_[i].directory)
                        out[i - first] = extractEntry(source_, items_[i], destination_, password_.get(), *progress,
                                                      pool.stoppingFlag());
                }
                return out;
            });
            bytes += batchBytes;
            window.push_back({first, last, batchBytes, std::move(results), std::move(progress)});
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
                // The oldest batch is collected first, so messages and questions follow the order
                // of the list even when later batches are ready sooner.
                Pending pending = std::move(window.front());
                window.pop_front();
                bytes -= pending.bytes;
                finishBatch(pending, extracted);
            }
        } catch (const RunStopped&) {
            // Stopped by the caller: the files already in place stay.
            stopped_ = true;
        }
        return extracted;
    }

    // Waits for a batch, reporting a lone member's progress as it grows, then
    // takes each member through its messages and questions, counting those
    // that end up in place as it goes (a stop may come at any member).
    void finishBatch(Pending& pending, std::int32_t& extracted)
    {
        // The counter is shared by the whole batch, so it can be shown as a file's progress only
        // when the batch has one member.
        bool alone = pending.last - pending.first == 1;
        if (alone)
            reporter_.beginFile(items_[pending.first].entry->name, items_[pending.first].entry->size);
        std::int64_t reported = 0;
        while (pending.results.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
            if (alone) {
                std::int64_t now = pending.progress->load();
                reporter_.progress(now - reported);
                reported = now;
            }
            reporter_.tick();
        }
        // get() also rethrows an exception raised in the worker, which ends the run unless it is
        // RunStopped.
        std::vector<Extracted> results = pending.results.get();
        for (std::size_t i = pending.first; i < pending.last; ++i) {
            if (!alone)
                reporter_.beginFile(items_[i].entry->name, items_[i].entry->size);
            if (finish(items_[i], results[i - pending.first], reported))
                ++extracted;
        }
    }

    // One member after its extraction; true when it ended up in place.
    bool finish(const ExtractItem& item, Extracted& result, std::int64_t reported)
    {
        const EntryInfo& entry = *item.entry;
        if (item.directory)
            return makeFolder(item);
        // The retry comes before the progress report because it replaces the result, including the
        // number of bytes written.
        if (result.outcome == Outcome::NeedPassword && !retryWithPassword(item, result))
            return false;
        // Only the remainder is sent: with 7 MiB already reported of 10 MiB written, this adds 3.
        // Members of a shared batch start from 0.
        reporter_.progress(result.written - reported);
        reporter_.endFile();
        switch (result.outcome) {
        case Outcome::Done:
            break;
        case Outcome::Damaged:
            reporter_.trace(entry.name + ": " + result.reason);
            // A member found damaged before any of its data was written (its
            // encryption header missing) has nothing to extract anyway.
            if (options_.testOnly || !result.temp || !reporter_.askExtractDamaged(entry.name))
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
        return options_.testOnly || place(item, result);
    }

    bool retryWithPassword(const ExtractItem& item, Extracted& result)
    {
        const EntryInfo& entry = *item.entry;
        std::optional<std::string> password = password_.get();
        bool tried = password.has_value();
        // An answer given for an earlier member may have arrived after the worker tried this one,
        // so the current password is tested before asking. Members sharing a password thus cost
        // one question.
        if (!password || !passwordOpens(source_, entry, *password)) {
            password = askPassword(entry, tried);
            if (!password)
                return skip(entry, QVN_SKIP_NO_PASSWORD, tried ? QVN_PASSWORD_WRONG : 0);
            // Stored at once so that batches not yet started use it from the outset.
            password_.set(*password);
        }
        // This attempt runs on the calling thread, outside the pool, so it gets a stop flag that
        // is never set and a counter nobody polls. finish() reports its bytes afterwards.
        std::atomic<bool> never{false};
        std::atomic<std::int64_t> progress{0};
        result = extractEntry(source_, item, destination_, password, progress, never);
        return true;
    }

    // A password that opens the entry, asked for up to the tries; tried
    // becomes true once one was entered.
    std::optional<std::string> askPassword(const EntryInfo& entry, bool& tried)
    {
        // Zero or a negative number of tries falls back to 3.
        int tries = options_.passwordTries > 0 ? options_.passwordTries : 3;
        for (int left = tries; left > 0; --left) {
            std::string password;
            if (!reporter_.askPassword(entry.name, left, password))
                return std::nullopt;
            tried = true;
            if (passwordOpens(source_, entry, password))
                return password;
        }
        return std::nullopt;
    }

    // Commits the temporary file under its final name. Needs result.temp to be set; finish()
    // checks that itself for damaged members.
    bool place(const ExtractItem& item, Extracted& result)
    {
        const EntryInfo& entry = *item.entry;
        const std::string& name = item.parts.back();
        if (!result.folder) {
            try {
                result.folder = destination_->folderOf(item.parts, true);
            } catch (const IoError& e) {
                return skip(entry, QVN_SKIP_CANNOT_WRITE, e.systemCode());
            }
        }
        // Looked up again now, since an earlier member of this same run may have taken the name:
        // without folders, "a/x.txt" and "b/x.txt" both become "x.txt".
        if (const std::optional<host::Status> present = host::statusAt(*result.folder, name)) {
            if (present->kind == host::Kind::Folder)
                return skip(entry, QVN_SKIP_CANNOT_WRITE, EISDIR);
            // The flag passed with the question is true when the file present is older than the
            // entry. With neverOverwrite no question is asked.
            if (options_.neverOverwrite || !reporter_.askOverwrite(entry.name, present->modified < entry.modified()))
                return skip(entry, QVN_SKIP_KEPT, QVN_KEPT_EXISTING);
        }
        int rc = result.temp->commitAs(*result.folder, name);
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

    // Returns false so that a caller can report a member and count it as not extracted in one
    // statement.
    bool skip(const EntryInfo& entry, int code, int detail = 0)
    {
        reporter_.skipped(entry.name, code, detail);
        return false;
    }

    const ExtractOptions& options_;
    Reporter& reporter_;
    SharedPassword password_;
    ZipDirectory directory_;
    ExtractSource source_;
    const Destination* destination_ = nullptr; // none in a test
    // Filled by select() and afterwards read by workers without a lock, so it must not grow or be
    // reordered while the pool runs.
    std::vector<ExtractItem> items_;
    std::vector<Notice> notices_;
    std::int64_t totalBytes_ = 0;
    bool stopped_ = false;
};

} // namespace

// Errors in opening or reading the archive directory are not caught here and reach the caller as
// exceptions.
std::int32_t runExtract(const ExtractOptions& options, Reporter& reporter)
{
    return Extractor(options, reporter).run();
}

} // namespace qvn::engines
