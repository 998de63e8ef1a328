# Cross-building for Linux on 64-bit little-endian POWER (Debian's ppc64el),
# with Debian's ppc64el packages of the libraries (libprotobuf-dev:ppc64el,
# zlib1g-dev:ppc64el, libgtest-dev:ppc64el).
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(RULESHIFT_CROSS_TRIPLET powerpc64le-linux-gnu)
set(RULESHIFT_QEMU ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
