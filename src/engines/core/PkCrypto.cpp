/*
 * Encrypts and decrypts in place with three chained 32-bit keys that advance after every byte. The
 * password goes through update() first, then the encryption header, then the data, with one PkKeys
 * object in that order, since each stream byte depends on the plain bytes before it.
 */
#include "PkCrypto.h"


#include "EngineError.h"
#include "HostIo.h"

namespace qvn::engines {

namespace {

constexpr std::array<std::uint32_t, 256> makeCrcTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr auto kCrcTable = makeCrcTable();

std::uint32_t crcStep(std::uint32_t crc, std::uint8_t b)
{
    // The bare CRC-32 step, without the usual inversion before and after.
    return kCrcTable[(crc ^ b) & 0xFF] ^ (crc >> 8);
}

} // namespace

PkKeys::PkKeys(std::string_view password)
{
    for (char c : password)
        update(static_cast<std::uint8_t>(c));
}

void PkKeys::update(std::uint8_t plain)
{
    k0_ = crcStep(k0_, plain);
    // Uses the k0_ just updated, as the next line uses the new k1_; another order gives another
    // key stream.
    k1_ = (k1_ + (k0_ & 0xFF)) * 134775813u + 1;
    k2_ = crcStep(k2_, static_cast<std::uint8_t>(k1_ >> 24));
}

std::uint8_t PkKeys::streamByte() const
{
    // t is at most 0xFFFF, so the product fits 32 bits.
    std::uint32_t t = (k2_ & 0xFFFF) | 2;
    return static_cast<std::uint8_t>((t * (t ^ 1)) >> 8);
}

void PkKeys::encrypt(std::uint8_t* data, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        // Kept because the keys advance with the plain byte, which the next line overwrites.
        std::uint8_t plain = data[i];
        data[i] = plain ^ streamByte();
        update(plain);
    }
}

void PkKeys::decrypt(std::uint8_t* data, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        data[i] ^= streamByte();
        update(data[i]);
    }
}

std::uint8_t checkByteOf(const EntryInfo& entry)
{
    if (entry.flags & flag::Descriptor)
        return static_cast<std::uint8_t>(entry.dosTime >> 8);
    return static_cast<std::uint8_t>(entry.crc >> 24);
}

EncryptionHeader makeEncryptionHeader(PkKeys& keys, std::uint8_t checkByte)
{
    EncryptionHeader header{};
    try {
        randomBytes(header.data(), header.size() - 1);
    } catch (const IoError& e) {
        throw IoError("no random data for the encryption header", e.systemCode());
    }
    header.back() = checkByte;
    keys.encrypt(header.data(), header.size());
    return header;
}

bool acceptsHeader(PkKeys& keys, EncryptionHeader header, std::uint8_t checkByte)
{
    // The header is a copy, so the caller's bytes stay encrypted. A wrong password still passes
    // about once in 256 times.
    keys.decrypt(header.data(), header.size());
    return header.back() == checkByte;
}

} // namespace qvn::engines
