# Building for WebAssembly (WASI preview 1) with Debian's clang 19, wasi-libc
# and its wasm32 libc++ (no threads, no exceptions). protobuf, zlib and
# GoogleTest come from a prefix that tools/cross-deps.sh builds
# (RULESHIFT_DEPS_PREFIX); protoc and python3 are the build machine's.
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(CMAKE_C_COMPILER clang-19)
set(CMAKE_CXX_COMPILER clang++-19)
set(CMAKE_AR llvm-ar-19)
set(CMAKE_RANLIB llvm-ranlib-19)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
# wasi-libc and libc++ live in Debian's multiarch folders under /usr. Bulk
# memory (every browser since 2021) makes copies and fills single
# instructions instead of wasi-libc's loops: a tenth faster on 100,000
# assertions.
set(CMAKE_C_FLAGS_INIT "--sysroot=/usr -mbulk-memory")
set(CMAKE_CXX_FLAGS_INIT "--sysroot=/usr -mbulk-memory -fno-exceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld")
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_FIND_ROOT_PATH ${RULESHIFT_DEPS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# One thread: protobuf's finder asks for a thread library, and there is
# none to link.
set(CMAKE_HAVE_LIBC_PTHREAD 1 CACHE INTERNAL "")
# Programs built here run under node through the page's own loader.
set(CMAKE_CROSSCOMPILING_EMULATOR node ${CMAKE_CURRENT_LIST_DIR}/../tests/web/run.mjs)
