# The Debian package, built from the installation by make-deb (its
# dependencies computed by dpkg-shlibdeps) into the build's packages/ folder:
# cmake --build BUILD --target deb (tools/package).
add_custom_target(deb
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/make-deb ${CMAKE_BINARY_DIR} ${PROJECT_VERSION} ${QVN_MAINTAINER}
          ${CMAKE_BINARY_DIR}/packages
  COMMENT "Building the Debian package"
  VERBATIM)
add_dependencies(deb qvn_installed)
