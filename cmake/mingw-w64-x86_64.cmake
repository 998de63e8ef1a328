# Cross-building for Windows x86-64 with Debian's mingw-w64 (posix threads:
# protobuf's headers need std::mutex, which the win32 thread model lacks).
# protobuf and GoogleTest come from a prefix that tools/cross-deps.sh builds
# (RULESHIFT_DEPS_PREFIX), zlib from Debian's libz-mingw-w64-dev; protoc and
# python3 are the build machine's. Programs built here run under wine, with
# a prefix in the build folder that their first start readies (wine.sh).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${RULESHIFT_DEPS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# One self-contained program: the C and C++ runtimes and winpthread linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Only the system libraries the program uses: CMake's default list would
# offer user32, gdi32 and shell32, and a console program that loads user32
# no longer gets log-off and shutdown events.
set(CMAKE_C_STANDARD_LIBRARIES "-lkernel32 -ladvapi32" CACHE STRING "" FORCE)
set(CMAKE_CXX_STANDARD_LIBRARIES "-lkernel32 -ladvapi32" CACHE STRING "" FORCE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine.sh ${CMAKE_BINARY_DIR}/wineprefix)
