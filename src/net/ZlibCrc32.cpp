/*
 * Computes CRC-32 with zlib, carrying the value from one update to the next so that content can
 * come in pieces.
 */
#include <zlib.h>

#include "net/ContentDigest.h"

namespace qvn::net {

namespace {

class ZlibCrc32 final : public ContentDigest {
public:
    void update(std::string_view bytes) override
    {
        crc_ = crc32_z(crc_, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size());
    }
    std::string finish() override
    {
        // Highest byte first, so that 0x1A2B3C4D is handed on as 1A, 2B, 3C, 4D.
        const unsigned char bytes[4] = {static_cast<unsigned char>(crc_ >> 24), static_cast<unsigned char>(crc_ >> 16),
                                        static_cast<unsigned char>(crc_ >> 8), static_cast<unsigned char>(crc_)};
        return lowerHex(bytes, sizeof bytes);
    }

private:
    // With a null buffer zlib returns the value to start from.
    uLong crc_ = crc32_z(0, nullptr, 0);
};

} // namespace

std::unique_ptr<ContentDigest> makeCrc32Digest()
{
    return std::make_unique<ZlibCrc32>();
}

} // namespace qvn::net
