# Cross-building for Linux on 64-bit RISC-V (riscv64). Debian 12 has no
# riscv64 packages: protobuf, GoogleTest and zlib (which only the tests
# link) are built from Debian's sources into a prefix (tools/cross-deps.sh).
# qemu finds the cross C library for the programs linked dynamically (the
# tests) in its tree.
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(RULESHIFT_CROSS_TRIPLET riscv64-linux-gnu)
set(RULESHIFT_QEMU riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
list(APPEND CMAKE_CROSSCOMPILING_EMULATOR -L /usr/riscv64-linux-gnu)
