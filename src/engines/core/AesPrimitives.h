#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

// The cryptography WinZip AES needs, from the host's library (OpenSSL on
// Linux, the system's bcrypt on Windows): key derivation, AES on whole
// blocks, and HMAC-SHA1. Failures raise std::bad_alloc, as the library gives
// no other reason.
namespace qvn::engines {

std::vector<std::uint8_t> pbkdf2Sha1(std::string_view password, std::string_view salt, int iterations,
                                     std::size_t size);

class AesPrimitives {
public:
    AesPrimitives(const std::uint8_t* aesKey, std::size_t aesKeySize, const std::uint8_t* macKey,
                  std::size_t macKeySize);
    ~AesPrimitives();
    AesPrimitives(const AesPrimitives&) = delete;
    AesPrimitives& operator=(const AesPrimitives&) = delete;

    // Encrypts whole 16-byte blocks, each on its own (ECB).
    void encryptBlocks(const std::uint8_t* in, std::uint8_t* out, std::size_t size);
    void authenticate(const std::uint8_t* data, std::size_t size);
    std::array<std::uint8_t, 20> authCode();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace qvn::engines
