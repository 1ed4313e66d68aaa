/*
 * Names the hash algorithms, picks the implementation for each and turns raw hash bytes into text.
 */
#include "net/ContentDigest.h"

namespace qvn::net {

const char* describe(HashAlgorithm algorithm) noexcept
{
    switch (algorithm) {
    case HashAlgorithm::Sha256:
        return "SHA-256";
    case HashAlgorithm::Sha1:
        return "SHA-1";
    case HashAlgorithm::Md5:
        return "MD5";
    case HashAlgorithm::Crc32:
        return "CRC32";
    }
    return "?";
}

std::unique_ptr<ContentDigest> makeDigest(HashAlgorithm algorithm)
{
    return algorithm == HashAlgorithm::Crc32 ? makeCrc32Digest() : makeSystemDigest(algorithm);
}

// The high half of each byte comes first, so 0x3F becomes "3f", and a small byte keeps its leading
// zero: 0x0A becomes "0a".
std::string lowerHex(const unsigned char* bytes, std::size_t size)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text;
}

} // namespace qvn::net
