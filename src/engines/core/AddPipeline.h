#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "AddJob.h"
#include "WorkerPool.h"

namespace qvn::engines {

// Data of one item, or of one chunk of a large file, ready to be written.
struct Piece {
    std::size_t item = 0;
    bool first = true;
    bool last = true;
    std::string data;       // stored or deflated bytes (encrypted for a whole file)
    std::uint32_t crc = 0;  // of this piece's raw bytes
    std::int64_t rawSize = 0;
    std::uint16_t method = 0;
    bool encrypted = false; // data already carries its encryption header
    bool reused = false;    // the item's old entry holds its bytes: no data, copy the entry's
    int readError = 0;      // errno: the file could not be read as gathered
};

// Reads and compresses the items on the worker threads, a bounded window
// ahead, and hands the pieces back in item order. Files up to a bounded size
// are compressed whole (and encrypted there); larger ones are split into
// chunks that continue one deflate stream. A file whose samples do not shrink
// is stored. An item with an old entry that holds exactly its bytes, stored
// or deflated as this level would, comes back as reused instead (its old
// entries are read from archiveFd).
class AddPipeline {
public:
    AddPipeline(const std::vector<AddItem>& items, int level, int archiveFd, WorkerPool& pool);

    // The next piece, calling whileWaiting about every 100 ms until it is
    // ready; nullopt after the last.
    std::optional<Piece> next(const std::function<void()>& whileWaiting);

    static constexpr std::int64_t kWholeFileLimit = 8 << 20;
    static constexpr std::int64_t kChunkSize = 1 << 20;
    static constexpr std::int64_t kBatchBytes = 1 << 20;
    static constexpr std::size_t kBatchItems = 256;

private:
    void fill(const std::function<void()>& whileWaiting);
    void submitNext(const std::function<void()>& whileWaiting);
    bool reusedWhole(const AddItem& item, const std::function<void()>& whileWaiting);

    struct Pending {
        std::future<std::vector<Piece>> pieces;
        std::int64_t bytes;
    };

    const std::vector<AddItem>& items_;
    int level_;
    int archiveFd_;
    WorkerPool& pool_;
    std::deque<Pending> window_;
    std::deque<Piece> ready_; // pieces of the batch taken from the window
    std::int64_t windowBytes_ = 0;
    std::size_t nextItem_ = 0;
    std::int64_t nextOffset_ = 0; // within a large item being split
    int chunkLevel_ = 0;          // the level of that item's chunks
};

} // namespace qvn::engines
