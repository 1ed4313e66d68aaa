#pragma once

#include <string>
#include <string_view>

// Secrets in use (the FTP and archive passwords) are never shown or logged:
// a server may repeat a password in its reply, and that reply reaches a box,
// standard error and the transfer log. Whatever shows or logs a text passes
// it through maskSecrets first.
namespace qvn::platform {

// While it lives, every occurrence of the secret is masked. An empty secret
// masks nothing. The copy it keeps is wiped when it goes.
class MaskedSecret {
public:
    explicit MaskedSecret(std::string_view secret);
    ~MaskedSecret();
    MaskedSecret(const MaskedSecret&) = delete;
    MaskedSecret& operator=(const MaskedSecret&) = delete;

private:
    std::string secret_;
};

// The text with every secret in use replaced by "******".
std::string maskSecrets(std::string text);

} // namespace qvn::platform
