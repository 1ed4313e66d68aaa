#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// Internal to the Windows platform layer: the system's error codes in the
// terms the rest of the program speaks. An error number of the program is an
// errno value on every host, so callers compare one set of codes.
namespace qvn::platform::detail {

// errno for a Win32 error code (GetLastError); EIO for one without a match.
int errnoOfWin32(unsigned long win32Code);

// errno for the calling thread's last Win32 error.
int lastErrno();
// The same for a call about these host paths: a path too long for the
// narrow calls is said to be too long, where the system says only that it
// is not there.
int lastErrnoOf(std::initializer_list<std::string_view> hostPaths);

// The system's text for a Win32 error code, without a trailing line break.
std::string win32Message(unsigned long win32Code);

} // namespace qvn::platform::detail
