# Cross-building for Linux on arm64 (aarch64) with Debian's cross compiler.
# The libraries are Debian's own arm64 packages beside the build machine's
# (multiarch: libprotobuf-dev:arm64, zlib1g-dev:arm64, libgtest-dev:arm64 in
# /usr/lib/aarch64-linux-gnu); protoc and python3 are the build machine's.
# Programs built here run through qemu's user-mode emulator, so ctest can
# run the unit tests on an x86-64 machine.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
# The cross C library's tree first, then the multiarch libraries under /.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-aarch64-static)
