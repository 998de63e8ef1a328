# Cross-building for Linux on 32-bit ARM (armhf: ARMv7, hard float), with
# Debian's armhf packages of the libraries (libprotobuf-dev:armhf,
# zlib1g-dev:armhf, libgtest-dev:armhf).
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(RULESHIFT_CROSS_TRIPLET arm-linux-gnueabihf)
set(RULESHIFT_QEMU arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
