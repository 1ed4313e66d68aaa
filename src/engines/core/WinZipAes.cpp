/*
 * Reads an entry's AES parameters and decrypts its data as a stream. The constructor derives the
 * keys and the verifier together, so a password can be tested before data is touched. decrypt()
 * must get the encrypted bytes in file order, in pieces of whatever size, because the counter, the
 * key stream position and the authentication state carry over between calls.
 */
#include "WinZipAes.h"

#include <algorithm>

#include "AesPrimitives.h"
#include "ZipRecords.h"
#include "zipformat/ZipFormat.h"

namespace qvn::engines {

namespace {

constexpr std::uint16_t kAesExtraId = 0x9901;
constexpr int kIterations = 1000;

void incrementLittleEndian(std::array<std::uint8_t, 16>& counter)
{
    // The carry goes on only while a byte wraps to 0: FF 00 becomes 00 01.
    for (auto& byte : counter)
        if (++byte != 0)
            break;
}

} // namespace

std::optional<AesInfo> findAesExtra(std::string_view extra)
{
    const std::optional<std::string_view> field = zipformat::findExtraField(extra, kAesExtraId);
    // Version at bytes 0-1, strength at 4 and method at 5-6 make 7 bytes the least that can be
    // read.
    if (!field || field->size() < 7)
        return std::nullopt;
    AesInfo info;
    info.vendorVersion = zipformat::get16(*field, 0);
    info.strength = static_cast<unsigned char>((*field)[4]);
    info.method = zipformat::get16(*field, 5);
    if (info.strength >= 1 && info.strength <= 3 && (info.vendorVersion == 1 || info.vendorVersion == 2))
        return info;
    return std::nullopt;
}

AesDecryptor::AesDecryptor(std::string_view password, const AesInfo& info, std::string_view salt)
{
    // Strength 3 gives 32-byte keys and 66 derived bytes: 0-31 encrypt, 32-63 authenticate, 64-65
    // are the verifier.
    const std::size_t keySize = 8 + 8 * static_cast<std::size_t>(info.strength);
    const std::vector<std::uint8_t> keys = pbkdf2Sha1(password, salt, kIterations, 2 * keySize + kAesVerifierSize);
    crypto_ = std::make_unique<AesPrimitives>(keys.data(), keySize, keys.data() + keySize, keySize);
    verifier_ = {keys[2 * keySize], keys[2 * keySize + 1]};
}

AesDecryptor::~AesDecryptor() = default;

void AesDecryptor::refill()
{
    std::array<std::uint8_t, 4096> counters{};
    for (std::size_t block = 0; block < counters.size(); block += 16) {
        // Incremented before use, so the first block is encrypted from counter 1, not 0.
        incrementLittleEndian(counter_);
        std::copy(counter_.begin(), counter_.end(), counters.begin() + static_cast<std::ptrdiff_t>(block));
    }
    crypto_->encryptBlocks(counters.data(), keystream_.data(), counters.size());
    used_ = 0;
}

void AesDecryptor::decrypt(std::uint8_t* data, std::size_t size)
{
    // Has to come before the XOR: the code covers the encrypted bytes, which the loop overwrites.
    crypto_->authenticate(data, size);
    for (std::size_t i = 0; i < size; ++i) {
        // used_ starts at 4096, so the first byte triggers the first refill.
        if (used_ == keystream_.size())
            refill();
        data[i] ^= keystream_[used_++];
    }
}

std::array<std::uint8_t, kAesAuthSize> AesDecryptor::authCode()
{
    const std::array<std::uint8_t, 20> full = crypto_->authCode();
    std::array<std::uint8_t, kAesAuthSize> code{};
    std::copy(full.begin(), full.begin() + kAesAuthSize, code.begin());
    return code;
}

} // namespace qvn::engines
