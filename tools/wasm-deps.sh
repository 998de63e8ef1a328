#!/usr/bin/env bash
# Builds the WebAssembly (wasm32-wasi) dependencies with Debian's clang 19
# and wasi-libc into a prefix outside the clone, keyed by their versions and
# our patch, and prints the prefix. A second run with the same versions
# finds the prefix and builds nothing.
#   protobuf:   Debian's source package of the host protoc's version, static,
#               without tests, protoc or libprotoc, with our patch for a
#               build without threads (tools/wasm/protobuf-no-threads.patch);
#   zlib:       Debian's source package of zlib1g-dev's version, for the
#               unit tests;
#   GoogleTest: the sources that libgtest-dev ships, without threads or
#               stream capture.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
toolchain=$here/cmake/wasm32-wasi.cmake
patch_file=$here/tools/wasm/protobuf-no-threads.patch
protobuf_version=$("$here/tools/package-version.sh" libprotobuf-dev)
zlib_version=$("$here/tools/package-version.sh" zlib1g-dev)
gtest_version=$("$here/tools/package-version.sh" libgtest-dev)
key=$({
  printf '%s\n' "$protobuf_version" "$zlib_version" "$gtest_version"
  for package in clang-19 wasi-libc libc++-19-dev-wasm32 libclang-rt-19-dev-wasm32; do
    "$here/tools/package-version.sh" "$package"
  done
  cat "$patch_file"
} | sha256sum | cut -c1-16)
cache=${RULESHIFT_DEPS_CACHE:-/var/cache/ruleshift}
prefix=$cache/wasm32-wasi-$key
if [[ -f $prefix/.complete ]]; then
  echo "$prefix"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
jobs=$(nproc)
cross=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DRULESHIFT_WASM_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX="$prefix")

echo "building zlib $zlib_version for WebAssembly" >&2
# zlib serves only the unit tests (the module does not link it). Where a
# mirror carries the binary of a security update but not its source, the
# release version it updates will do.
zlib_tree=$("$here/tools/debian-source.sh" zlib "$zlib_version" "$work") ||
  zlib_tree=$("$here/tools/debian-source.sh" zlib "${zlib_version%+deb*}" "$work")
mkdir -p "$work/zlib-build" "$prefix/lib" "$prefix/include"
# The in-memory coder only: no gz* file functions.
for source in adler32 compress crc32 deflate infback inffast inflate inftrees trees \
  uncompr zutil; do
  clang-19 --target=wasm32-wasi --sysroot=/usr -O2 -w -c "$zlib_tree/$source.c" \
    -o "$work/zlib-build/$source.o"
done
llvm-ar-19 rcsD "$prefix/lib/libz.a" "$work"/zlib-build/*.o
cp "$zlib_tree/zlib.h" "$zlib_tree/zconf.h" "$prefix/include/"

echo "building protobuf $protobuf_version for WebAssembly" >&2
protobuf_tree=$("$here/tools/debian-source.sh" protobuf "$protobuf_version" "$work")
patch -d "$protobuf_tree" -p1 -s <"$patch_file"
cmake -S "$protobuf_tree" -B "$work/protobuf-build" "${cross[@]}" \
  -Dprotobuf_BUILD_TESTS=OFF -Dprotobuf_BUILD_PROTOC_BINARIES=OFF -Dprotobuf_BUILD_LIBPROTOC=OFF \
  -Dprotobuf_BUILD_SHARED_LIBS=OFF -Dprotobuf_WITH_ZLIB=OFF -Dprotobuf_DISABLE_RTTI=OFF >/dev/null
cmake --build "$work/protobuf-build" -j"$jobs" >/dev/null
cmake --install "$work/protobuf-build" >/dev/null

echo "building GoogleTest $gtest_version for WebAssembly" >&2
# WASI has no dup2 or mkstemp, so no capture of standard output either.
cmake -S /usr/src/googletest -B "$work/gtest-build" "${cross[@]}" -Dgtest_disable_pthreads=ON \
  -DCMAKE_CXX_FLAGS=-DGTEST_HAS_STREAM_REDIRECTION=0 >/dev/null
cmake --build "$work/gtest-build" -j"$jobs" >/dev/null
cmake --install "$work/gtest-build" >/dev/null
touch "$prefix/.complete"
echo "$prefix"
