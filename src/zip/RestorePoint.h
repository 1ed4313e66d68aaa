#pragma once

#include <string>

namespace qvn::zip {

// The archive as it was before an add, kept under a second name beside it
// until the add is over: a hard link, which costs nothing whatever the
// archive's size, or a copy where the file system has no links. The engine
// never changes the archive in place but writes a new one beside it and
// renames it over, so putting the old one back is a rename too: at every
// moment the archive is the old one or the new one.
class RestorePoint {
public:
    // Raises ZipException when the archive's folder takes no new file (the
    // add is then refused before anything is touched) or the archive cannot
    // be read. A missing archive is remembered as missing.
    explicit RestorePoint(std::string archive);
    // Removes the second name, unless a restore failed.
    ~RestorePoint();
    RestorePoint(const RestorePoint&) = delete;
    RestorePoint& operator=(const RestorePoint&) = delete;

    // Puts the archive back as it was (nothing to do when it is still the
    // same file). Raises FileError when that is refused, keeping the old
    // archive under its second name, which the message gives.
    void restore();

    // Whether the archive is the one kept: still the same file, or put back.
    bool archiveIsTheKeptOne() const;

private:
    std::string archive_;
    std::string saved_; // empty: there was no archive
    bool keep_ = false;
    bool restored_ = false;
};

} // namespace qvn::zip
