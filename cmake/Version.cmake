# The project's one version (project() in the top CMakeLists.txt) for the
# programs' --version, the Windows version resources and the packages' names.
configure_file(${CMAKE_CURRENT_LIST_DIR}/ProjectVersion.h.in ${CMAKE_BINARY_DIR}/generated/ProjectVersion.h @ONLY)
add_library(qvn_version INTERFACE)
target_include_directories(qvn_version INTERFACE ${CMAKE_BINARY_DIR}/generated)
