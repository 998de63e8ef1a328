#!/usr/bin/env bash
# Builds the WebAssembly (wasm32-wasi) dependencies with Debian's clang 19
# and wasi-libc into a prefix outside the clone, keyed by their versions, our
# patch and the toolchain file, and prints the prefix. A second run with the
# same key finds the prefix and builds nothing.
#   protobuf:   Debian's source package of the host protoc's version, static,
#               without tests, protoc or libprotoc, with our patch for a
#               build without threads (tools/wasm/protobuf-no-threads.patch);
#   GoogleTest: the sources that libgtest-dev ships, without threads,
#               exceptions or stream capture.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
toolchain=$here/cmake/wasm32-wasi.cmake
patch_file=$here/tools/wasm/protobuf-no-threads.patch
protobuf_version=$("$here/tools/package-version.sh" libprotobuf-dev)
gtest_version=$("$here/tools/package-version.sh" libgtest-dev)
key=$({
  printf '%s\n' "$protobuf_version" "$gtest_version"
  for package in clang-19 wasi-libc libc++-19-dev-wasm32 libclang-rt-19-dev-wasm32; do
    "$here/tools/package-version.sh" "$package"
  done
  cat "$patch_file" "$toolchain"
} | sha256sum | cut -c1-16)
# shellcheck source=tools/deps-cache.sh
source "$here/tools/deps-cache.sh"
cached_prefix wasm32-wasi "$key"
cross=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DRULESHIFT_WASM_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX="$prefix")

echo "building protobuf $protobuf_version for WebAssembly" >&2
protobuf_tree=$("$here/tools/debian-source.sh" protobuf "$protobuf_version" "$work")
patch -d "$protobuf_tree" -p1 -s <"$patch_file"
cmake -S "$protobuf_tree" -B "$work/protobuf-build" "${cross[@]}" \
  -Dprotobuf_BUILD_TESTS=OFF -Dprotobuf_BUILD_PROTOC_BINARIES=OFF -Dprotobuf_BUILD_LIBPROTOC=OFF \
  -Dprotobuf_BUILD_SHARED_LIBS=OFF -Dprotobuf_WITH_ZLIB=OFF -Dprotobuf_DISABLE_RTTI=OFF >/dev/null
cmake --build "$work/protobuf-build" -j"$jobs" >/dev/null
cmake --install "$work/protobuf-build" >/dev/null

echo "building GoogleTest $gtest_version for WebAssembly" >&2
# Compiled directly: GoogleTest's own build insists on -fexceptions, which
# this C++ library cannot link. WASI has no threads, and no dup2 or mkstemp
# for capturing standard output.
gtest=/usr/src/googletest/googletest
mkdir -p "$work/gtest-build" "$prefix/lib" "$prefix/include"
for unit in gtest-all gtest_main; do
  clang++-19 --target=wasm32-wasi --sysroot=/usr -mbulk-memory -std=c++17 -O2 -fno-exceptions -DGTEST_HAS_EXCEPTIONS=0 \
    -DGTEST_HAS_PTHREAD=0 -DGTEST_HAS_STREAM_REDIRECTION=0 -I"$gtest/include" -I"$gtest" \
    -c "$gtest/src/$unit.cc" -o "$work/gtest-build/$unit.o"
done
llvm-ar-19 rcsD "$prefix/lib/libgtest.a" "$work/gtest-build/gtest-all.o"
llvm-ar-19 rcsD "$prefix/lib/libgtest_main.a" "$work/gtest-build/gtest_main.o"
cp -r "$gtest/include/gtest" "$prefix/include/"
touch "$prefix/.complete"
echo "$prefix"
