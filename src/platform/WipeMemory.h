#pragma once

#include <cstddef>

namespace qvn::platform {

// Overwrites memory that held a secret with zeros; the stores are never left
// out by the compiler, even just before the memory is freed.
void wipeMemory(void* data, std::size_t size) noexcept;

} // namespace qvn::platform
