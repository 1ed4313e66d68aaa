/*
 * Keeps one process-wide list of the secrets in use and replaces them in texts. A MaskedSecret
 * enters the address of its own copy when built and takes it out when destroyed; maskSecrets reads
 * the list. One mutex guards all of these steps.
 */
#include "platform/SecretMask.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/WipeMemory.h"

namespace qvn::platform {

namespace {

constexpr std::string_view Mask = "******";

struct Registry {
    std::mutex mutex;
    std::vector<const std::string*> secrets;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

} // namespace

MaskedSecret::MaskedSecret(std::string_view secret) : secret_(secret)
{
    // An empty secret must stay out of the list, since find would match it at every position.
    if (secret_.empty())
        return;
    Registry& all = registry();
    const std::lock_guard lock(all.mutex);
    all.secrets.push_back(&secret_);
}

MaskedSecret::~MaskedSecret()
{
    if (!secret_.empty()) {
        Registry& all = registry();
        const std::lock_guard lock(all.mutex);
        all.secrets.erase(std::remove(all.secrets.begin(), all.secrets.end(), &secret_), all.secrets.end());
    }
    // Wiped only after its address has left the list, so maskSecrets never compares with a
    // half-wiped secret.
    wipeMemory(secret_.data(), secret_.size());
}

std::string maskSecrets(std::string text)
{
    Registry& all = registry();
    const std::lock_guard lock(all.mutex);
    // Longest first, so that a secret inside a longer one leaves no part of it.
    std::vector<const std::string*> secrets = all.secrets;
    std::sort(secrets.begin(), secrets.end(), [](const std::string* a, const std::string* b) { return a->size() > b->size(); });
    // The search goes on behind the inserted mask; otherwise a secret of asterisks would match it
    // again without end.
    for (const std::string* secret : secrets)
        for (auto at = text.find(*secret); at != std::string::npos; at = text.find(*secret, at + Mask.size()))
            text.replace(at, secret->size(), Mask);
    return text;
}

} // namespace qvn::platform
