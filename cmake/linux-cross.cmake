# Shared by the toolchain files of the Linux targets, which set
# CMAKE_SYSTEM_PROCESSOR, RULESHIFT_CROSS_TRIPLET (Debian's name of the
# target: aarch64-linux-gnu) and RULESHIFT_QEMU (qemu's name of its
# processor: aarch64) before including it. Debian's cross compiler for the
# triplet; the libraries from a prefix of cross-built ones when one is given
# (RULESHIFT_DEPS_PREFIX), else from Debian's own packages of the target's
# architecture beside the build machine's (multiarch, in
# /usr/lib/TRIPLET); protoc and python3 are the build machine's. Programs
# built here run through qemu's user-mode emulator, so ctest can run the
# unit tests on this machine.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${RULESHIFT_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${RULESHIFT_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${RULESHIFT_CROSS_TRIPLET})
# The prefix first, then the cross C library's tree, then the multiarch
# libraries under /.
set(CMAKE_FIND_ROOT_PATH ${RULESHIFT_DEPS_PREFIX} /usr/${RULESHIFT_CROSS_TRIPLET} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-${RULESHIFT_QEMU}-static)
