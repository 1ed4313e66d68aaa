#pragma once

#include <memory>
#include <string>
#include <string_view>

// The content hashes a server can tell of a stored file, computed here over
// the bytes that went up or came down, so that a transfer is checked by its
// content and not only by its size.
namespace qvn::net {

// Strongest first: the order in which a hash the server offers is chosen.
enum class HashAlgorithm { Sha256, Sha1, Md5, Crc32 };

// "SHA-256", "SHA-1", "MD5", "CRC32": the names of the HASH command.
const char* describe(HashAlgorithm algorithm) noexcept;

// A running hash of a byte stream.
class ContentDigest {
public:
    virtual ~ContentDigest() = default;
    virtual void update(std::string_view bytes) = 0;
    // The hash of everything so far, lower-case hex; the digest is used up.
    virtual std::string finish() = 0;
};

std::unique_ptr<ContentDigest> makeDigest(HashAlgorithm algorithm);

// The cryptographic hashes (SHA-256, SHA-1, MD5) of the host's own library:
// OpenSSL on Linux, bcrypt on Windows.
std::unique_ptr<ContentDigest> makeSystemDigest(HashAlgorithm algorithm);

// The CRC-32 of zlib.
std::unique_ptr<ContentDigest> makeCrc32Digest();

// Bytes as lower-case hex.
std::string lowerHex(const unsigned char* bytes, std::size_t size);

} // namespace qvn::net
