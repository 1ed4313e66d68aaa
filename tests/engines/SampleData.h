#pragma once

#include <cstddef>
#include <string>

namespace qvn::test {

// Compressible words, and bytes that do not compress, reproducibly.
std::string sampleText(std::size_t size, unsigned seed);
std::string sampleNoise(std::size_t size, unsigned seed);

} // namespace qvn::test
