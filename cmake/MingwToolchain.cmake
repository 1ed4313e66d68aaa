# Cross-compiling for Windows with Debian's mingw-w64 compilers. Included by
# the toolchain file of each target triple, which sets QVN_MINGW_TRIPLE.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_VERSION 6.1) # Windows 7 and later

# The "-posix" compilers: their C++ library has threads (std::thread, std::mutex).
set(CMAKE_C_COMPILER ${QVN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QVN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QVN_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QVN_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests and test discovery run the Windows programs through Wine: Debian's
# 64-bit loader for 64-bit programs, the "wine" command (which needs a kernel
# that runs 32-bit x86 code) for 32-bit ones.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64" AND EXISTS /usr/lib/wine/wine64)
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
else()
  set(CMAKE_CROSSCOMPILING_EMULATOR wine)
endif()
