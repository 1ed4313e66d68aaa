#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ZipRecords.h"

// The traditional PKWARE stream cipher of ZIP entries.
namespace qvn::engines {

class PkKeys {
public:
    explicit PkKeys(std::string_view password);

    void encrypt(std::uint8_t* data, std::size_t size);
    void decrypt(std::uint8_t* data, std::size_t size);

private:
    void update(std::uint8_t plain);
    std::uint8_t streamByte() const;

    std::uint32_t k0_ = 0x12345678;
    std::uint32_t k1_ = 0x23456789;
    std::uint32_t k2_ = 0x34567890;
};

using EncryptionHeader = std::array<std::uint8_t, kEncryptionHeaderSize>;

// The byte the last header byte must decrypt to: the high byte of the CRC, or
// of the DOS time when the sizes follow the data in a descriptor.
std::uint8_t checkByteOf(const EntryInfo& entry);

// A fresh header of random bytes from the system's CSPRNG, ending in the
// check byte, encrypted with (and advancing) the keys.
EncryptionHeader makeEncryptionHeader(PkKeys& keys, std::uint8_t checkByte);

// Decrypts a header with the keys (advancing them); true when the password
// passes the check byte.
bool acceptsHeader(PkKeys& keys, EncryptionHeader header, std::uint8_t checkByte);

} // namespace qvn::engines
