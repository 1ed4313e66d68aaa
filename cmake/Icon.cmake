# The program's icon, drawn at build time by packaging/icon/draw_icon.py:
# PNG files of each size for the desktop's icon theme, qvnlink.ico for the
# Windows programs' resources.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(QVN_ICON_DIR ${CMAKE_BINARY_DIR}/icon)
set(QVN_ICON_PNG_SIZES 16 24 32 48 64 128 256)
set(qvn_icon_files ${QVN_ICON_DIR}/qvnlink.ico)
foreach(size ${QVN_ICON_PNG_SIZES})
  list(APPEND qvn_icon_files ${QVN_ICON_DIR}/qvnlink-${size}.png)
endforeach()
add_custom_command(OUTPUT ${qvn_icon_files}
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/packaging/icon/draw_icon.py ${QVN_ICON_DIR} ${QVN_ICON_PNG_SIZES}
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/icon/draw_icon.py
  COMMENT "Drawing the icon")
add_custom_target(qvn_icon ALL DEPENDS ${qvn_icon_files})
