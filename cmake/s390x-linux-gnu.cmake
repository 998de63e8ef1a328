# Cross-building for Linux on IBM Z (s390x: 64-bit, big-endian) with
# Debian's cross compiler. The libraries come from a prefix that
# tools/cross-deps.sh makes (RULESHIFT_DEPS_PREFIX): protobuf and GoogleTest
# built from Debian's sources, and zlib (which only the tests link) from
# Debian's s390x package. Debian's security archive no longer carries s390x,
# so its multiarch packages cannot stand beside the build machine's updated
# ones. protoc and python3 are the build machine's. Programs built
# here run through qemu's user-mode emulator, with the cross C library for
# those linked dynamically.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMAKE_C_COMPILER s390x-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER s390x-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/s390x-linux-gnu ${RULESHIFT_DEPS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-s390x-static -L /usr/s390x-linux-gnu)
