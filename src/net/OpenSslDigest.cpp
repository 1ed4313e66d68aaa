/*
 * Computes SHA-256, SHA-1 and MD5 through OpenSSL and leaves CRC-32 to makeCrc32Digest. Each
 * digest owns one context, which the constructor prepares, update feeds and finish closes, so
 * finish comes once and after the last update.
 */
#include <openssl/evp.h>

#include "net/ContentDigest.h"
#include "platform/Error.h"

namespace qvn::net {

namespace {

class OpenSslDigest final : public ContentDigest {
public:
    explicit OpenSslDigest(const EVP_MD* type) : context_(EVP_MD_CTX_new())
    {
        if (context_ == nullptr || EVP_DigestInit_ex(context_, type, nullptr) != 1) {
            // The destructor does not run when a constructor raises, so the context is freed here;
            // freeing a null one does nothing.
            EVP_MD_CTX_free(context_);
            throw Error("The content hash cannot be computed: OpenSSL refused it.");
        }
    }
    ~OpenSslDigest() override { EVP_MD_CTX_free(context_); }
    // A copy would share the context and free it a second time.
    OpenSslDigest(const OpenSslDigest&) = delete;
    OpenSslDigest& operator=(const OpenSslDigest&) = delete;

    void update(std::string_view bytes) override { EVP_DigestUpdate(context_, bytes.data(), bytes.size()); }
    std::string finish() override
    {
        unsigned char digest[EVP_MAX_MD_SIZE];
        // Set by OpenSSL to the bytes really written, 32 for SHA-256.
        unsigned int size = 0;
        EVP_DigestFinal_ex(context_, digest, &size);
        return lowerHex(digest, size);
    }

private:
    EVP_MD_CTX* context_;
};

} // namespace

std::unique_ptr<ContentDigest> makeSystemDigest(HashAlgorithm algorithm)
{
    switch (algorithm) {
    case HashAlgorithm::Sha256:
        return std::make_unique<OpenSslDigest>(EVP_sha256());
    case HashAlgorithm::Sha1:
        return std::make_unique<OpenSslDigest>(EVP_sha1());
    case HashAlgorithm::Md5:
        return std::make_unique<OpenSslDigest>(EVP_md5());
    case HashAlgorithm::Crc32:
        break;
    }
    return makeCrc32Digest();
}

} // namespace qvn::net
