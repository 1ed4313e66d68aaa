#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/HostFiles.h"

// The engine core reaches files through the platform's low-level file layer.
namespace qvn::engines {

namespace host = platform::host;
using platform::host::Fd;

// I/O that either completes or raises IoError carrying errno.
std::size_t preadFull(int fd, void* buffer, std::size_t size, std::int64_t offset); // short only at EOF
void pwriteAll(int fd, const void* buffer, std::size_t size, std::int64_t offset);

// Fills data from the system's random source; raises IoError when it has none.
void randomBytes(void* data, std::size_t size);

} // namespace qvn::engines
