# Cross-building for Linux on arm64 (aarch64), with Debian's arm64 packages
# of the libraries (libprotobuf-dev:arm64, zlib1g-dev:arm64,
# libgtest-dev:arm64).
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(RULESHIFT_CROSS_TRIPLET aarch64-linux-gnu)
set(RULESHIFT_QEMU aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
