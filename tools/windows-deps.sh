#!/usr/bin/env bash
# Builds the Windows x86-64 dependencies with Debian's mingw-w64 into a
# prefix outside the clone, keyed by their versions, and prints the prefix.
# A second run with the same versions finds the prefix and builds nothing.
#   protobuf: Debian's source package of the host protoc's version, static,
#             without tests, protoc or libprotoc;
#   GoogleTest: the sources that libgtest-dev ships.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
toolchain=$here/cmake/mingw-w64-x86_64.cmake
# The versions of the build machine's own packages: a machine with a second
# architecture's development packages has one version of each per
# architecture.
protobuf_version=$("$here/tools/package-version.sh" libprotobuf-dev)
gtest_version=$("$here/tools/package-version.sh" libgtest-dev)
mingw_version=$("$here/tools/package-version.sh" g++-mingw-w64-x86-64-posix)
key=$(printf '%s\n' "$protobuf_version" "$gtest_version" "$mingw_version" | sha256sum | cut -c1-16)
# shellcheck source=tools/deps-cache.sh
source "$here/tools/deps-cache.sh"
cached_prefix mingw-w64 "$key"

source_tree=$("$here/tools/debian-source.sh" protobuf "$protobuf_version" "$work")

echo "building protobuf $protobuf_version for Windows x86-64" >&2
cmake -S "$source_tree" -B "$work/protobuf-build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -Dprotobuf_BUILD_TESTS=OFF -Dprotobuf_BUILD_PROTOC_BINARIES=OFF -Dprotobuf_BUILD_LIBPROTOC=OFF \
  -Dprotobuf_BUILD_SHARED_LIBS=OFF -Dprotobuf_WITH_ZLIB=OFF -Dprotobuf_MSVC_STATIC_RUNTIME=OFF >/dev/null
cmake --build "$work/protobuf-build" -j"$jobs" >/dev/null
cmake --install "$work/protobuf-build" >/dev/null

echo "building GoogleTest $gtest_version for Windows x86-64" >&2
cmake -S /usr/src/googletest -B "$work/gtest-build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -Dgtest_disable_pthreads=OFF >/dev/null
cmake --build "$work/gtest-build" -j"$jobs" >/dev/null
cmake --install "$work/gtest-build" >/dev/null
touch "$prefix/.complete"
echo "$prefix"
