#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// WinZip AES encryption (method 99, extra field 0x9901), read side: keys
// from PBKDF2-HMAC-SHA1, AES in counter mode with a little-endian counter,
// and an HMAC-SHA1 authentication code over the encrypted data.
namespace qvn::engines {

class AesPrimitives;

inline constexpr std::uint16_t kAesMethod = 99;
inline constexpr std::size_t kAesVerifierSize = 2;
inline constexpr std::size_t kAesAuthSize = 10;

struct AesInfo {
    int strength = 0;               // 1, 2, 3: AES-128, -192, -256
    std::uint16_t vendorVersion = 0; // 2: the CRC is not stored
    std::uint16_t method = 0;       // the compression method underneath
    std::size_t saltSize() const { return 4 + 4 * static_cast<std::size_t>(strength); }
};

// The AES extra field of an entry, when it has a usable one.
std::optional<AesInfo> findAesExtra(std::string_view extra);

class AesDecryptor {
public:
    AesDecryptor(std::string_view password, const AesInfo& info, std::string_view salt);
    ~AesDecryptor();
    AesDecryptor(const AesDecryptor&) = delete;
    AesDecryptor& operator=(const AesDecryptor&) = delete;

    // The two bytes a right password derives, to compare with the stored ones.
    const std::array<std::uint8_t, kAesVerifierSize>& verifier() const { return verifier_; }
    void decrypt(std::uint8_t* data, std::size_t size);
    // The authentication code of everything decrypted so far.
    std::array<std::uint8_t, kAesAuthSize> authCode();

private:
    void refill();

    std::unique_ptr<AesPrimitives> crypto_;
    std::array<std::uint8_t, kAesVerifierSize> verifier_{};
    std::array<std::uint8_t, 16> counter_{};
    std::array<std::uint8_t, 4096> keystream_{};
    std::size_t used_ = 4096;
};

} // namespace qvn::engines
