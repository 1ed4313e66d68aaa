# Warnings every target of the project is built with (its C and C++ sources:
# the Windows resource compiler takes no such options).
add_library(qvn_warnings INTERFACE)
target_compile_options(qvn_warnings INTERFACE $<$<COMPILE_LANGUAGE:C,CXX>:
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Woverloaded-virtual -Wconversion -Wsign-conversion
  -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough>)
if(QVN_WERROR)
  target_compile_options(qvn_warnings INTERFACE $<$<COMPILE_LANGUAGE:C,CXX>:-Werror>)
endif()
