# Where an installation (cmake --install, the packages) puts what.
include(GNUInstallDirs)
if(WIN32)
  # One folder, Program Files\qvnlink: Windows finds a program's libraries
  # beside it.
  set(QVN_INSTALL_BINDIR .)
  set(QVN_INSTALL_LIBDIR .)
  set(QVN_INSTALL_DOCDIR .)
else()
  set(QVN_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR})
  # The program's own library folder: the platform layer and the engine
  # libraries, which no other program links.
  set(QVN_INSTALL_LIBDIR lib/qvnlink)
  set(QVN_INSTALL_DOCDIR ${CMAKE_INSTALL_DOCDIR})
  # The library folder seen from the programs' folder ("../lib/qvnlink"):
  # the programs' RUNPATH names it and the engine loader looks there, so an
  # installation works wherever its prefix lies, without any environment
  # variable. The libraries find each other beside themselves.
  file(RELATIVE_PATH QVN_LIBDIR_FROM_BINDIR ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${QVN_INSTALL_LIBDIR})
  set(CMAKE_INSTALL_RPATH "$ORIGIN")
endif()
