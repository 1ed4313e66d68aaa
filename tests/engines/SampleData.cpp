/*
 * Builds file contents from a generator seeded by the caller, whose sequence the C++ standard
 * fixes, so equal arguments give equal bytes.
 */
#include "SampleData.h"

#include <random>

namespace qvn::test {

std::string sampleText(std::size_t size, unsigned seed)
{
    static const char* words[] = {"alpha ", "beta ", "gamma ", "delta\n", "archive ", "folder "};
    std::mt19937 rng(seed);
    std::string out;
    while (out.size() < size)
        out += words[rng() % 6];
    // The last word may overshoot; cutting it gives the exact size.
    out.resize(size);
    return out;
}

std::string sampleNoise(std::size_t size, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string out(size, '\0');
    for (auto& c : out)
        c = static_cast<char>(rng());
    return out;
}

} // namespace qvn::test
