#include "platform/WipeMemory.h"

namespace qvn::platform {

void wipeMemory(void* data, std::size_t size) noexcept
{
    // Volatile stores: the compiler must make every one of them.
    volatile unsigned char* byte = static_cast<volatile unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i)
        byte[i] = 0;
}

} // namespace qvn::platform
