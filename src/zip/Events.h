#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace qvn::zip {

class TZip;

// The component's events: unassigned (empty) by default, raised only when
// assigned, always with the TZip itself as Sender.
using TNotifyEvent = std::function<void(TZip& Sender)>;
using TZEDBeginFileEvent = std::function<void(TZip& Sender, const std::string& Filename, std::int32_t FileSize,
                                              std::int32_t BatchCount, std::int32_t TotalBytesInBatch)>;
using TZEDEndBatchEvent = std::function<void(TZip& Sender, std::int32_t SkippedCount, std::int32_t BatchCount,
                                             std::int32_t TotalBytesInBatch)>;
using TProgressEvent = std::function<void(TZip& Sender, const std::string& Filename, std::int32_t BytesDone,
                                          std::int32_t TotalBytes)>;

} // namespace qvn::zip
