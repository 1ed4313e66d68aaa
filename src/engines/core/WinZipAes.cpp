#include "WinZipAes.h"

#include <new>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <vector>

#include "engines/format/ZipFormat.h"
#include "ZipRecords.h"

namespace qvn::engines {

namespace {

constexpr std::uint16_t kAesExtraId = 0x9901;
constexpr int kIterations = 1000;

void incrementLittleEndian(std::array<std::uint8_t, 16>& counter)
{
    for (auto& byte : counter)
        if (++byte != 0)
            break;
}

const EVP_CIPHER* cipherFor(int strength)
{
    switch (strength) {
    case 1:
        return EVP_aes_128_ecb();
    case 2:
        return EVP_aes_192_ecb();
    default:
        return EVP_aes_256_ecb();
    }
}

} // namespace

struct AesDecryptor::Contexts {
    EVP_CIPHER_CTX* cipher = EVP_CIPHER_CTX_new();
    EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    EVP_MAC_CTX* hmac = mac ? EVP_MAC_CTX_new(mac) : nullptr;
    ~Contexts()
    {
        EVP_MAC_CTX_free(hmac);
        EVP_MAC_free(mac);
        EVP_CIPHER_CTX_free(cipher);
    }
};

std::optional<AesInfo> findAesExtra(std::string_view extra)
{
    const std::optional<std::string_view> field = zipformat::findExtraField(extra, kAesExtraId);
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
    : ctx_(std::make_unique<Contexts>())
{
    std::size_t keySize = 8 + 8 * static_cast<std::size_t>(info.strength);
    std::vector<unsigned char> keys(2 * keySize + kAesVerifierSize);
    if (!ctx_->cipher || !ctx_->hmac ||
        PKCS5_PBKDF2_HMAC_SHA1(password.data(), static_cast<int>(password.size()),
                               reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                               kIterations, static_cast<int>(keys.size()), keys.data()) != 1 ||
        EVP_EncryptInit_ex(ctx_->cipher, cipherFor(info.strength), nullptr, keys.data(), nullptr) != 1)
        throw std::bad_alloc();
    EVP_CIPHER_CTX_set_padding(ctx_->cipher, 0);
    char digest[] = "SHA1";
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0), OSSL_PARAM_construct_end()};
    if (EVP_MAC_init(ctx_->hmac, keys.data() + keySize, keySize, params) != 1)
        throw std::bad_alloc();
    verifier_ = {keys[2 * keySize], keys[2 * keySize + 1]};
}

AesDecryptor::~AesDecryptor() = default;

void AesDecryptor::refill()
{
    std::array<std::uint8_t, 4096> counters{};
    for (std::size_t block = 0; block < counters.size(); block += 16) {
        incrementLittleEndian(counter_);
        std::copy(counter_.begin(), counter_.end(), counters.begin() + static_cast<std::ptrdiff_t>(block));
    }
    int n = 0;
    EVP_EncryptUpdate(ctx_->cipher, keystream_.data(), &n, counters.data(), static_cast<int>(counters.size()));
    used_ = 0;
}

void AesDecryptor::decrypt(std::uint8_t* data, std::size_t size)
{
    EVP_MAC_update(ctx_->hmac, data, size);
    for (std::size_t i = 0; i < size; ++i) {
        if (used_ == keystream_.size())
            refill();
        data[i] ^= keystream_[used_++];
    }
}

std::array<std::uint8_t, kAesAuthSize> AesDecryptor::authCode()
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> full{};
    std::size_t n = 0;
    EVP_MAC_final(ctx_->hmac, full.data(), &n, full.size());
    std::array<std::uint8_t, kAesAuthSize> code{};
    std::copy(full.begin(), full.begin() + kAesAuthSize, code.begin());
    return code;
}

} // namespace qvn::engines
