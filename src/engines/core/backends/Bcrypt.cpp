// WinZip AES's cryptography through the system's bcrypt: Windows has no
// OpenSSL.
#include "AesPrimitives.h"

#include <windows.h>
#include <bcrypt.h>

#include <new>

namespace qvn::engines {

namespace {

// Every failed status, whatever its cause, becomes std::bad_alloc, so callers have one kind of
// exception to expect.
void check(NTSTATUS status)
{
    if (!BCRYPT_SUCCESS(status))
        throw std::bad_alloc();
}

// An algorithm provider, closed when it goes.
class Algorithm {
public:
    // When opening fails this throws and the destructor does not run, so only a handle that was
    // opened gets closed.
    Algorithm(const wchar_t* id, ULONG flags) { check(::BCryptOpenAlgorithmProvider(&handle_, id, nullptr, flags)); }
    ~Algorithm() { ::BCryptCloseAlgorithmProvider(handle_, 0); }
    // A copy would close the same handle a second time.
    Algorithm(const Algorithm&) = delete;
    Algorithm& operator=(const Algorithm&) = delete;
    BCRYPT_ALG_HANDLE get() const { return handle_; }

private:
    BCRYPT_ALG_HANDLE handle_ = nullptr;
};

} // namespace

std::vector<std::uint8_t> pbkdf2Sha1(std::string_view password, std::string_view salt, int iterations,
                                     std::size_t size)
{
    // PBKDF2 runs on a keyed hash, hence the HMAC flag; without it the provider would be plain
    // SHA-1.
    Algorithm hmac(BCRYPT_SHA1_ALGORITHM, BCRYPT_ALG_HANDLE_HMAC_FLAG);
    std::vector<std::uint8_t> keys(size);
    auto* passwordBytes = reinterpret_cast<PUCHAR>(const_cast<char*>(password.data()));
    auto* saltBytes = reinterpret_cast<PUCHAR>(const_cast<char*>(salt.data()));
    check(::BCryptDeriveKeyPBKDF2(hmac.get(), passwordBytes, static_cast<ULONG>(password.size()), saltBytes,
                                  static_cast<ULONG>(salt.size()), static_cast<ULONGLONG>(iterations), keys.data(),
                                  static_cast<ULONG>(keys.size()), 0));
    return keys;
}

// The destructor body destroys the hash and the key first; the providers they were made from are
// members and close after it.
struct AesPrimitives::State {
    Algorithm aes{BCRYPT_AES_ALGORITHM, 0};
    Algorithm hmac{BCRYPT_SHA1_ALGORITHM, BCRYPT_ALG_HANDLE_HMAC_FLAG};
    BCRYPT_KEY_HANDLE key = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    ~State()
    {
        if (hash)
            ::BCryptDestroyHash(hash);
        if (key)
            ::BCryptDestroyKey(key);
    }
};

// The state owns each handle as soon as it is made. If a later step throws, its destructor
// releases what exists and skips the handles that are still null.
AesPrimitives::AesPrimitives(const std::uint8_t* aesKey, std::size_t aesKeySize, const std::uint8_t* macKey,
                             std::size_t macKeySize)
    : state_(std::make_unique<State>())
{
    // ECB encrypts each 16-byte block by itself, so nothing carries over between blocks or calls.
    // The mode is set on the provider before the key is made, because the key takes it from there.
    auto* ecb = reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(BCRYPT_CHAIN_MODE_ECB));
    check(::BCryptSetProperty(state_->aes.get(), BCRYPT_CHAINING_MODE, ecb, sizeof(BCRYPT_CHAIN_MODE_ECB), 0));
    check(::BCryptGenerateSymmetricKey(state_->aes.get(), &state_->key, nullptr, 0, const_cast<PUCHAR>(aesKey),
                                       static_cast<ULONG>(aesKeySize), 0));
    check(::BCryptCreateHash(state_->hmac.get(), &state_->hash, nullptr, 0, const_cast<PUCHAR>(macKey),
                             static_cast<ULONG>(macKeySize), 0));
}

AesPrimitives::~AesPrimitives() = default;

// No padding is requested, so size must be a multiple of 16, and out needs room for size bytes.
void AesPrimitives::encryptBlocks(const std::uint8_t* in, std::uint8_t* out, std::size_t size)
{
    ULONG done = 0;
    check(::BCryptEncrypt(state_->key, const_cast<PUCHAR>(in), static_cast<ULONG>(size), nullptr, nullptr, 0, out,
                          static_cast<ULONG>(size), &done, 0));
}

// Successive calls add to one running hash, so the pieces must come in the order of the data.
void AesPrimitives::authenticate(const std::uint8_t* data, std::size_t size)
{
    check(::BCryptHashData(state_->hash, const_cast<PUCHAR>(data), static_cast<ULONG>(size), 0));
}

// Finishing uses up the hash: call this once, after the last authenticate.
std::array<std::uint8_t, 20> AesPrimitives::authCode()
{
    std::array<std::uint8_t, 20> code{};
    check(::BCryptFinishHash(state_->hash, code.data(), static_cast<ULONG>(code.size()), 0));
    return code;
}

} // namespace qvn::engines
