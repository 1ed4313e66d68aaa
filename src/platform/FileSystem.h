#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "DriveMap.h"

// File-system operations on path texts. Relative texts are taken from the
// current directory ("x.txt", "\x.txt", "C:x.txt" as Windows takes them);
// every text passes through the process-wide drive map at this boundary.
namespace qvn::platform {

// A path text made absolute the Windows way and tidied: "x" and "C:x" from
// the current directory (on another drive: from that drive's root), "\x" from
// the current drive's root; "/" becomes "\", doubled separators and "." go,
// ".." climbs but never above the root, the drive letter is upper case, and
// only a drive root keeps a trailing "\" ("C:\"). A network path and an empty
// text come back unchanged.
std::string expandPathText(std::string_view pathText);

// The host path of a path text (absolute or relative); nullopt when it lies
// on a drive that is not mapped, is a network path or is empty.
std::optional<std::string> hostPathOf(std::string_view pathText);

// Like hostPathOf, but a path on an unmapped drive raises FileError (ENOENT)
// with the given verb: "Cannot open file "<text>". <system message>".
std::string requireHostPath(std::string_view pathText, std::string_view verb);

// A host path (from a dialog or the command line) to its path text.
std::string pathTextOf(std::string_view hostPath);

bool fileExists(std::string_view pathText);      // a file, not a folder
bool directoryExists(std::string_view pathText); // a folder
// false when refused (errno set); as on the system, a read-only file (EACCES)
// and a file that an open of this program holds (EBUSY) are refused too.
bool deleteFile(std::string_view pathText);
bool createDir(std::string_view pathText);       // one level; false when refused
bool removeDir(std::string_view pathText);       // an empty folder; false when refused
// Replaces "to"; refused like deleteFile when "from" is held open or "to"
// may not be deleted.
bool renameFile(std::string_view from, std::string_view to);
// Gives a file or folder a new name that nothing has yet: an existing "to"
// is never replaced (EEXIST). false when refused (errno set).
bool renameNoReplace(std::string_view from, std::string_view to);
// Raises FileError "Cannot create file "<text>". <reason>" when the system
// would refuse a new file of that path text for its name: a name longer than
// the folder's file system takes, a path longer than the system takes, and
// on Windows a device name (CON, nul.txt, com1.pdf) or a name Windows does
// not keep as it is (a character such as "?" or "|", a trailing dot or
// space). Nothing is made.
void checkNewFileName(std::string_view pathText);

// Flushes a folder's entries (names created, renamed or removed in it) to the
// disk, so that they survive a crash. false when refused (errno set).
bool syncFolder(std::string_view pathText);

// The current directory as a path text ("C:\work"), without a trailing "\"
// unless it is a drive root. Raises InOutError when the process has none (its
// folder was removed).
std::string getCurrentDir();
// Make a folder the current directory; false when refused.
bool setCurrentDir(std::string_view pathText);
// As setCurrentDir, but a refusal raises InOutError.
void changeDir(std::string_view pathText);

// Puts the current directory back, on every way out of a scope that changes
// it only for a while: the folder itself, even when it was renamed meanwhile.
class CurrentDirGuard {
public:
    CurrentDirGuard();
    ~CurrentDirGuard();
    CurrentDirGuard(const CurrentDirGuard&) = delete;
    CurrentDirGuard& operator=(const CurrentDirGuard&) = delete;

private:
    struct Saved; // the way back to the folder; none when it could not be kept
    std::unique_ptr<Saved> saved_;
};

// Copy a file's content, permission bits and modification time, as the
// system's copy does; with failIfExists an existing
// destination is an error. The source is opened denying write, the
// destination with no sharing. false when refused (errno set); a copy that
// fails halfway is removed.
bool copyFile(std::string_view from, std::string_view to, bool failIfExists);

// A second name for a file, "<prefix>XXXXXX.tmp" in the file's own folder,
// made exclusively: a hard link, so that both names stand for the same file
// until one of them is replaced or deleted. Its path text. Raises FileError
// when the file system refuses (EPERM where it has no links, EACCES where
// the folder takes no new name, ...).
std::string createTempLink(std::string_view fileText, std::string_view prefix);

// Whether two path texts name the same file (one file under two names
// counts); false when either is missing.
bool sameFile(std::string_view first, std::string_view second);

// The folder for temporary files as a path text ending in "\": $TMPDIR, else
// /tmp; empty when neither is a usable folder.
std::string tempDirectory();

// Create a new, empty file with a unique name "<prefix>XXXXXX.tmp" in a
// folder, exclusively (never by guessing a free name), and give its path
// text. Raises FileError when it cannot be created.
std::string createTempFile(std::string_view folderText, std::string_view prefix);

// The folder of the running executable as a host path (no trailing "/").
std::string executableDirectory();

// The drive type of a root ("C:\" or "C:"): NoRootDir when the drive is not
// mapped.
DriveType driveType(std::string_view rootText);

// The volume label of a root: the first line of ".windows-label" in the
// drive's host folder, empty when that file is missing. nullopt when the
// query fails: the drive is not mapped, or its folder is missing (for a
// removable drive: no medium).
std::optional<std::string> volumeLabel(std::string_view rootText);

} // namespace qvn::platform
