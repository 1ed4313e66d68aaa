# The Windows installer, qvnlink-<version>-<arch>.msi in the build's packages/
# folder (cmake --build BUILD --target msi; tools/package builds it from the
# 32-bit build): the installation staged in the build folder, then
# packaging/windows/make-msi.
set(qvn_msi ${CMAKE_BINARY_DIR}/packages/qvnlink-${PROJECT_VERSION}-${CMAKE_SYSTEM_PROCESSOR}.msi)
set(qvn_stage ${CMAKE_BINARY_DIR}/msi-stage)
add_custom_target(msi
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${qvn_stage}
  COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --prefix ${qvn_stage} --strip
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packages
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/make-msi ${qvn_stage} ${PROJECT_VERSION} ${QVN_VENDOR}
          ${QVN_ICON_DIR}/qvnlink.ico ${qvn_msi}
  COMMENT "Building ${qvn_msi}"
  VERBATIM)
add_dependencies(msi qvn_installed)
