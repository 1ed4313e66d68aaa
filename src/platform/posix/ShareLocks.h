#pragma once

#include "platform/File.h"

// Internal to the platform layer: the Windows share modes emulated with
// open-file-description locks, so that every process of this program honours
// them. Each open takes shared locks on marker bytes far beyond any real data:
// what it does ("has read access", "has write access") and what it forbids
// others ("denies read", "denies write"). A new open conflicts when it wants
// what an existing open denies, or denies what an existing open has.
namespace qvn::platform::detail {

// Takes the markers of an open with this access and share on fd, which must
// be open for reading. false when that conflicts with another open of the
// same file (its markers are then released), errno = EBUSY; false with the
// system's errno when the locks cannot be taken.
bool claimShareMarkers(int fd, Access access, Share share);

// Whether some open of this program holds the file fd refers to.
bool isHeldOpen(int fd);

} // namespace qvn::platform::detail
