#include "platform/posix/ShareLocks.h"

#include <fcntl.h>

#include <cerrno>

namespace qvn::platform::detail {

namespace {

// Marker bytes at 2^62, where no file of this program has data.
constexpr off_t markerBase = off_t{1} << 62;

enum Marker : off_t {
    HasReadAccess = 0,
    HasWriteAccess = 1,
    DeniesRead = 2,
    DeniesWrite = 3,
    MarkerCount = 4,
};

struct flock lockRecord(short type, off_t marker, off_t count = 1)
{
    struct flock record {};
    record.l_type = type;
    record.l_whence = SEEK_SET;
    record.l_start = markerBase + marker;
    record.l_len = count;
    record.l_pid = 0; // required by open-file-description locks
    return record;
}

bool hold(int fd, Marker marker)
{
    struct flock record = lockRecord(F_RDLCK, marker);
    return ::fcntl(fd, F_OFD_SETLK, &record) == 0;
}

// Whether an open other than fd's own holds any of count markers from the
// first. A probe for an exclusive lock finds every lock but fd's own.
bool heldByOthers(int fd, Marker first, off_t count = 1)
{
    struct flock record = lockRecord(F_WRLCK, first, count);
    if (::fcntl(fd, F_OFD_GETLK, &record) != 0)
        return false;
    return record.l_type != F_UNLCK;
}

void releaseAll(int fd)
{
    struct flock record = lockRecord(F_UNLCK, HasReadAccess, MarkerCount);
    ::fcntl(fd, F_OFD_SETLK, &record);
}

} // namespace

bool claimShareMarkers(int fd, Access access, Share share)
{
    const bool reads = access != Access::Write;
    const bool writes = access != Access::Read;
    const bool deniesRead = share == Share::Exclusive || share == Share::DenyRead;
    const bool deniesWrite = share == Share::Exclusive || share == Share::DenyWrite;

    // Markers first, checks after: two opens racing each other both see the
    // other's markers, so a conflict is never missed.
    const bool held = (!reads || hold(fd, HasReadAccess)) && (!writes || hold(fd, HasWriteAccess))
        && (!deniesRead || hold(fd, DeniesRead)) && (!deniesWrite || hold(fd, DeniesWrite));
    if (!held) {
        const int lockError = errno;
        releaseAll(fd);
        errno = lockError;
        return false;
    }
    const bool conflicts = (reads && heldByOthers(fd, DeniesRead)) || (writes && heldByOthers(fd, DeniesWrite))
        || (deniesRead && heldByOthers(fd, HasReadAccess)) || (deniesWrite && heldByOthers(fd, HasWriteAccess));
    if (conflicts) {
        releaseAll(fd);
        errno = EBUSY;
        return false;
    }
    return true;
}

bool isHeldOpen(int fd)
{
    return heldByOthers(fd, HasReadAccess, MarkerCount);
}

} // namespace qvn::platform::detail
