# What a Windows build does differently, in one place.

# The programs' resources (icon, manifest) are compiled by windres.
enable_language(RC)

# Libraries carry the names the program asks for: ZipDll.dll, not libZipDll.dll.
set(CMAKE_SHARED_LIBRARY_PREFIX "")

# The programs and libraries link the compiler's run-time libraries as DLLs,
# one copy shared by the platform layer, the engine libraries and the
# programs, so that exceptions and C++ objects pass between them. They are
# copied beside the programs, with the zlib DLL the engine libraries link.
function(qvn_copy_mingw_runtime)
  set(copied "")
  foreach(dll libstdc++-6.dll libgcc_s_dw2-1.dll libgcc_s_seh-1.dll libwinpthread-1.dll zlib1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(IS_ABSOLUTE "${found}" AND EXISTS "${found}")
      file(COPY "${found}" DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
      file(REAL_PATH "${found}" found)
      list(APPEND copied "${found}")
    endif()
  endforeach()
  # The installation ships them beside the programs, with their licences.
  set(QVN_MINGW_RUNTIME_DLLS ${copied} PARENT_SCOPE)
endfunction()
qvn_copy_mingw_runtime()

# GoogleTest built from the sources Debian's googletest package installs
# (its own GTest:: names come with it).
macro(qvn_googletest_for_windows)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endmacro()

# Header-only libraries from Debian's headers: Boost (Asio, Beast) and CLI11.
# Only their own folders go on the include path, never the rest of
# /usr/include, whose C library headers are not Windows'.
set(qvn_header_only ${CMAKE_BINARY_DIR}/header-only-include)
file(MAKE_DIRECTORY ${qvn_header_only})
foreach(folder boost CLI)
  file(CREATE_LINK /usr/include/${folder} ${qvn_header_only}/${folder} SYMBOLIC)
endforeach()
add_library(CLI11::CLI11 INTERFACE IMPORTED GLOBAL)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${qvn_header_only})
add_library(Boost::headers INTERFACE IMPORTED GLOBAL)
target_include_directories(Boost::headers SYSTEM INTERFACE ${qvn_header_only})
# Windows 7's sockets; BOOST_ASIO_NO_WIN32_LEAN_AND_MEAN stays off so <windows.h> keeps its lean form.
target_compile_definitions(Boost::headers INTERFACE _WIN32_WINNT=0x0601)
target_link_libraries(Boost::headers INTERFACE ws2_32 mswsock)

# Each program and library of ours carries version information (the
# project's version, the file's name and what it is) and, given ICON, the
# program's icon as its first icon resource, the one Explorer and the Start
# menu show.
# MANIFEST adds an application manifest, a template given the project's
# version.
#   qvn_windows_resources(<target> DESCRIPTION <text> [ICON] [MANIFEST <template>]
#                         [FILE_NAME <name>])
# FILE_NAME is the file's name where it is not the target's with .exe or .dll.
function(qvn_windows_resources target)
  cmake_parse_arguments(ARG "ICON" "DESCRIPTION;FILE_NAME;MANIFEST" "" ${ARGN})
  get_target_property(type ${target} TYPE)
  set(QVN_RC_TARGET ${target})
  set(QVN_RC_DESCRIPTION "${ARG_DESCRIPTION}")
  if(type STREQUAL "EXECUTABLE")
    set(QVN_RC_FILE_TYPE VFT_APP)
    set(QVN_RC_FILE_NAME ${target}.exe)
  else()
    set(QVN_RC_FILE_TYPE VFT_DLL)
    set(QVN_RC_FILE_NAME ${target}.dll)
  endif()
  if(ARG_FILE_NAME)
    set(QVN_RC_FILE_NAME ${ARG_FILE_NAME})
  endif()
  set(QVN_RC_ICON "")
  set(QVN_RC_ICON_NOTE "")
  if(ARG_ICON)
    set(QVN_RC_ICON "1 ICON \"${QVN_ICON_DIR}/qvnlink.ico\"")
    set(QVN_RC_ICON_NOTE " and the program's icon")
    add_dependencies(${target} qvn_icon)
    set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc APPEND PROPERTY OBJECT_DEPENDS ${QVN_ICON_DIR}/qvnlink.ico)
  endif()
  set(QVN_RC_MANIFEST "")
  if(ARG_MANIFEST)
    set(QVN_MANIFEST_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
    configure_file(${ARG_MANIFEST} ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest @ONLY)
    set(QVN_RC_MANIFEST "1 24 \"${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest\"")
    set(QVN_RC_ICON_NOTE "${QVN_RC_ICON_NOTE} and its manifest")
  endif()
  configure_file(${CMAKE_SOURCE_DIR}/cmake/VersionInfo.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
endfunction()
