/*
 * Computes SHA-256, SHA-1 and MD5 with the system's bcrypt and leaves CRC-32 to makeCrc32Digest.
 * Each digest opens a provider and a hash on it, and sizes its result buffer by the length the
 * provider reports. update may be called many times, but finish ends the hash, so it comes once
 * and last.
 */
#include <windows.h>

#include <bcrypt.h>

#include <algorithm>
#include <vector>

#include "net/ContentDigest.h"
#include "platform/Error.h"

namespace qvn::net {

namespace {

class BcryptDigest final : public ContentDigest {
public:
    explicit BcryptDigest(LPCWSTR algorithmId)
    {
        DWORD size = 0;
        ULONG got = 0;
        // The order counts, as the later two calls need the opened provider; the first failure
        // skips the rest.
        if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&algorithm_, algorithmId, nullptr, 0)) ||
            !BCRYPT_SUCCESS(BCryptGetProperty(algorithm_, BCRYPT_HASH_LENGTH, reinterpret_cast<PUCHAR>(&size),
                                              sizeof size, &got, 0)) ||
            !BCRYPT_SUCCESS(BCryptCreateHash(algorithm_, &hash_, nullptr, 0, nullptr, 0, 0))) {
            // No destructor runs after a raise in the constructor, so whatever was opened is
            // closed here.
            release();
            throw Error("The content hash cannot be computed: the system's bcrypt refused it.");
        }
        // bcrypt wants the buffer in finish to be exactly as long as the hash, 32 bytes for
        // SHA-256.
        digest_.resize(size);
    }
    ~BcryptDigest() override { release(); }
    BcryptDigest(const BcryptDigest&) = delete;
    BcryptDigest& operator=(const BcryptDigest&) = delete;

    void update(std::string_view bytes) override
    {
        // bcrypt takes at most 4 GiB at a time.
        while (!bytes.empty()) {
            // The count is a 32-bit ULONG, so larger input goes in steps of 1 GiB: 2.5 GiB takes
            // three calls.
            const auto count = static_cast<ULONG>(std::min<std::size_t>(bytes.size(), 1u << 30));
            BCryptHashData(hash_, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())), count, 0);
            bytes.remove_prefix(count);
        }
    }
    std::string finish() override
    {
        BCryptFinishHash(hash_, digest_.data(), static_cast<ULONG>(digest_.size()), 0);
        return lowerHex(digest_.data(), digest_.size());
    }

private:
    void release() noexcept
    {
        // The hash goes before the provider it was made on.
        if (hash_ != nullptr)
            BCryptDestroyHash(hash_);
        if (algorithm_ != nullptr)
            BCryptCloseAlgorithmProvider(algorithm_, 0);
        hash_ = nullptr;
        algorithm_ = nullptr;
    }

    BCRYPT_ALG_HANDLE algorithm_ = nullptr;
    BCRYPT_HASH_HANDLE hash_ = nullptr;
    std::vector<unsigned char> digest_;
};

} // namespace

std::unique_ptr<ContentDigest> makeSystemDigest(HashAlgorithm algorithm)
{
    switch (algorithm) {
    case HashAlgorithm::Sha256:
        return std::make_unique<BcryptDigest>(BCRYPT_SHA256_ALGORITHM);
    case HashAlgorithm::Sha1:
        return std::make_unique<BcryptDigest>(BCRYPT_SHA1_ALGORITHM);
    case HashAlgorithm::Md5:
        return std::make_unique<BcryptDigest>(BCRYPT_MD5_ALGORITHM);
    case HashAlgorithm::Crc32:
        break;
    }
    return makeCrc32Digest();
}

} // namespace qvn::net
