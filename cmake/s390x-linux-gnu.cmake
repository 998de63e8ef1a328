# Cross-building for Linux on IBM Z (s390x: 64-bit, big-endian). The
# libraries come from a prefix that tools/cross-deps.sh makes: protobuf and
# GoogleTest built from Debian's sources, and zlib (which only the tests
# link) from Debian's s390x package. Debian's security archive no longer
# carries s390x, so its multiarch packages cannot stand beside the build
# machine's updated ones. qemu finds the cross C library for the programs
# linked dynamically (the tests) in its tree.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(RULESHIFT_CROSS_TRIPLET s390x-linux-gnu)
set(RULESHIFT_QEMU s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
list(APPEND CMAKE_CROSSCOMPILING_EMULATOR -L /usr/s390x-linux-gnu)
