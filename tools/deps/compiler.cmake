# Prints the C++ compiler a toolchain file names:
#   cmake -DTOOLCHAIN=FILE -P compiler.cmake
include(${TOOLCHAIN})
message(NOTICE "${CMAKE_CXX_COMPILER}")
