#pragma once

#include <optional>
#include <string>

#include "net/ContentDigest.h"
#include "net/FtpReply.h"

namespace qvn::net {

// What the server offers beyond the basic commands, from its FEAT reply.
struct ServerFeatures {
    bool restStream = false;       // REST STREAM: a download can go on from an offset
    bool modificationTime = false; // MDTM
    // The strongest content hash the server can tell of a stored file, and
    // whether it tells it through HASH (else through its X-command: XSHA256,
    // XSHA1, XMD5 or XCRC).
    std::optional<HashAlgorithm> hash;
    bool hashCommand = false;
};

// The features of a FEAT reply ("211-Features:", " REST STREAM", " HASH
// SHA-1*;SHA-256", " XCRC", "211 End").
ServerFeatures parseFeatures(const FtpReply& reply);

// The X-command that tells a file's hash in an algorithm: "XSHA256", ...
const char* hashCommandOf(HashAlgorithm algorithm) noexcept;

// The hash of a reply to HASH ("213 SHA-256 0-99 <hex> name") or to an
// X-command ("250 <HEX>"), lower case; nullopt when the reply holds no hash
// of that algorithm.
std::optional<std::string> hashFromReply(const FtpReply& reply, HashAlgorithm algorithm);

} // namespace qvn::net
