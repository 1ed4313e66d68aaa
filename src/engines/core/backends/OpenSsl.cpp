// WinZip AES's cryptography through OpenSSL.
#include "AesPrimitives.h"

#include <new>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

namespace qvn::engines {

namespace {

// The size is in bytes. 32 is handled by the default case, so callers must pass 16, 24 or 32.
const EVP_CIPHER* cipherFor(std::size_t keySize)
{
    switch (keySize) {
    case 16:
        return EVP_aes_128_ecb();
    case 24:
        return EVP_aes_192_ecb();
    default:
        return EVP_aes_256_ecb();
    }
}

} // namespace

std::vector<std::uint8_t> pbkdf2Sha1(std::string_view password, std::string_view salt, int iterations,
                                     std::size_t size)
{
    std::vector<std::uint8_t> keys(size);
    // OpenSSL reports success as 1; anything else is raised as std::bad_alloc.
    if (PKCS5_PBKDF2_HMAC_SHA1(password.data(), static_cast<int>(password.size()),
                               reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                               iterations, static_cast<int>(keys.size()), keys.data()) != 1)
        throw std::bad_alloc();
    return keys;
}

// The initialisers run in the order of declaration, so mac must stay ahead of hmac. The free
// functions accept null, which lets a partly built state be destroyed.
struct AesPrimitives::State {
    EVP_CIPHER_CTX* cipher = EVP_CIPHER_CTX_new();
    EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    EVP_MAC_CTX* hmac = mac ? EVP_MAC_CTX_new(mac) : nullptr;
    ~State()
    {
        EVP_MAC_CTX_free(hmac);
        EVP_MAC_free(mac);
        EVP_CIPHER_CTX_free(cipher);
    }
};

AesPrimitives::AesPrimitives(const std::uint8_t* aesKey, std::size_t aesKeySize, const std::uint8_t* macKey,
                             std::size_t macKeySize)
    : state_(std::make_unique<State>())
{
    // A failed fetch of mac leaves hmac null too, so testing hmac covers both.
    if (!state_->cipher || !state_->hmac ||
        EVP_EncryptInit_ex(state_->cipher, cipherFor(aesKeySize), nullptr, aesKey, nullptr) != 1)
        throw std::bad_alloc();
    // Without padding the output is exactly as long as the input, and no final call is needed.
    EVP_CIPHER_CTX_set_padding(state_->cipher, 0);
    // An array because the parameter takes a non-const pointer; the length 0 below has OpenSSL
    // measure the string itself.
    char digest[] = "SHA1";
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0), OSSL_PARAM_construct_end()};
    if (EVP_MAC_init(state_->hmac, macKey, macKeySize, params) != 1)
        throw std::bad_alloc();
}

AesPrimitives::~AesPrimitives() = default;

// Size must be a multiple of 16 and fit an int: the cipher context would hold back an incomplete
// block until a later call.
void AesPrimitives::encryptBlocks(const std::uint8_t* in, std::uint8_t* out, std::size_t size)
{
    int n = 0;
    EVP_EncryptUpdate(state_->cipher, out, &n, in, static_cast<int>(size));
}

void AesPrimitives::authenticate(const std::uint8_t* data, std::size_t size)
{
    EVP_MAC_update(state_->hmac, data, size);
}

std::array<std::uint8_t, 20> AesPrimitives::authCode()
{
    // Sized for the largest digest OpenSSL has; SHA-1 fills the first 20 bytes, and those are
    // returned. The MAC is finished after this.
    std::array<unsigned char, EVP_MAX_MD_SIZE> full{};
    std::size_t n = 0;
    EVP_MAC_final(state_->hmac, full.data(), &n, full.size());
    std::array<std::uint8_t, 20> code{};
    std::copy(full.begin(), full.begin() + code.size(), code.begin());
    return code;
}

} // namespace qvn::engines
