#pragma once

#include <cstddef>
#include <cstdint>

// A libFuzzer mutation that changes the fields of ZIP records rather than
// random bytes: it finds the local headers, central headers and end records
// by their signatures and gives one field (flags, method, a size, an offset,
// a count, a name, extra or comment length) a value that tends to break
// readers: 0, all bits set, one bit flipped, off by a little, or random.
// Header-field mutation finds in thousands of runs what byte mutation takes
// millions for (an AES entry without its encryption flag was found so).
namespace qvn::fuzz {

// Mutates data in place; the new size (never above maxSize). Falls back to
// libFuzzer's own mutation when the data holds no record.
std::size_t mutateZipFields(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned seed);

// How the fuzzers mutate: "fields", "bytes" or, by default, "mixed" (each
// run picks one), from the environment variable QVN_FUZZ_MUTATE.
std::size_t mutateByMode(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned seed);

} // namespace qvn::fuzz
