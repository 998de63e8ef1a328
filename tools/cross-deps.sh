#!/usr/bin/env bash
# Builds the libraries a target without Debian packages of its own needs,
# with that target's toolchain file, into a prefix outside the clone, and
# prints the prefix:
#
#   tools/cross-deps.sh TOOLCHAIN-FILE LIBRARY...
#
# LIBRARY is protobuf (Debian's source package of the host protoc's version,
# static, without tests, protoc or libprotoc; with our patch for a build
# without threads, which only WebAssembly takes), gtest (the sources
# libgtest-dev ships, through tools/deps/gtest), zlib (Debian's source
# package of the host zlib1g-dev's version, for a target with no Debian
# packages at all), or PACKAGE:ARCH, Debian's
# binary package for that architecture, unpacked into the prefix without
# installing it (for a library the tests alone link, where the package
# cannot stand beside the machine's own). The prefix is keyed by one rule for every
# target: the compiler the toolchain file names (its Debian package and
# version), the toolchain file, each library's source version, and the
# flags (protobuf's, the patch and the GoogleTest build). A second run with
# the same key finds the prefix and builds nothing.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
if (($# < 2)); then
  echo "usage: $0 TOOLCHAIN-FILE LIBRARY..." >&2
  exit 2
fi
toolchain=$(readlink -f "$1")
shift
libraries=("$@")
patch_file=$here/tools/deps/protobuf-no-threads.patch
# How protobuf is built: static, without tests, protoc or libprotoc.
protobuf_flags=(-Dprotobuf_BUILD_TESTS=OFF -Dprotobuf_BUILD_PROTOC_BINARIES=OFF -Dprotobuf_BUILD_LIBPROTOC=OFF
  -Dprotobuf_BUILD_SHARED_LIBS=OFF -Dprotobuf_WITH_ZLIB=OFF -Dprotobuf_MSVC_STATIC_RUNTIME=OFF)

# The version of the Debian source each library is built from.
source_version() {
  case $1 in
    protobuf) "$here/tools/package-version.sh" libprotobuf-dev ;;
    gtest) "$here/tools/package-version.sh" libgtest-dev ;;
    zlib) "$here/tools/package-version.sh" zlib1g-dev ;;
    *:*) apt-cache show --no-all-versions "$1" | sed -n 's/^Version: //p' ;;
    *)
      echo "cross-deps: unknown library $1 (protobuf, gtest, zlib or PACKAGE:ARCH)" >&2
      exit 2
      ;;
  esac
}

compiler=$(cmake -DTOOLCHAIN="$toolchain" -P "$here/tools/deps/compiler.cmake" 2>&1)
compiler_path=$(readlink -f "$(command -v "$compiler")") || {
  echo "cross-deps: $toolchain names the compiler $compiler, which is not installed" >&2
  exit 1
}
compiler_package=$(dpkg -S "$compiler_path" | head -n1 | sed 's/: .*//')
key=$({
  echo "$compiler_package $("$here/tools/package-version.sh" "$compiler_package")"
  # The toolchain file, and the files of cmake/ it includes.
  cat "$toolchain"
  sed -n 's|^include(${CMAKE_CURRENT_LIST_DIR}/\(.*\))$|\1|p' "$toolchain" | while read -r part; do
    cat "$(dirname "$toolchain")/$part"
  done
  for library in "${libraries[@]}"; do
    echo "$library $(source_version "$library")"
  done
  echo "${protobuf_flags[*]}"
  cat "$patch_file" "$here/tools/deps/gtest/CMakeLists.txt"
} | sha256sum | cut -c1-16)
# The prefix NAME-KEY under the cache (RULESHIFT_DEPS_CACHE, by default
# /var/cache/ruleshift): when a build there completed, it is the answer;
# otherwise it is built below, in a temporary folder removed at the end.
prefix=${RULESHIFT_DEPS_CACHE:-/var/cache/ruleshift}/$(basename "$toolchain" .cmake)-$key
if [[ -f $prefix/.complete ]]; then
  echo "$prefix"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
jobs=$(nproc)

cross=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DRULESHIFT_DEPS_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX="$prefix")
# Configures SOURCE in the work folder's NAME-build with the target's
# toolchain (more CMake arguments may follow), builds it and installs it.
build_into_prefix() {
  local name=$1 tree=$2
  shift 2
  echo "building $name $(source_version "$name") for $(basename "$toolchain" .cmake)" >&2
  cmake -S "$tree" -B "$work/$name-build" "${cross[@]}" "$@" >/dev/null
  cmake --build "$work/$name-build" -j"$jobs" >/dev/null
  cmake --install "$work/$name-build" >/dev/null
}

for library in "${libraries[@]}"; do
  case $library in
    protobuf)
      tree=$("$here/tools/debian-source.sh" protobuf "$(source_version protobuf)" "$work")
      patch -d "$tree" -p1 -s <"$patch_file"
      build_into_prefix protobuf "$tree" "${protobuf_flags[@]}"
      ;;
    *:*)
      echo "unpacking $library $(source_version "$library")" >&2
      (cd "$work" && apt-get download -qq -o APT::Sandbox::User=root "$library=$(source_version "$library")")
      dpkg-deb -x "$work/${library%%:*}_"*"_${library#*:}.deb" "$work/unpacked"
      mkdir -p "$prefix/include" "$prefix/lib"
      cp -r "$work/unpacked/usr/include/." "$prefix/include/"
      # The static libraries: the shared ones' targets are not unpacked.
      find "$work/unpacked/usr/lib" -name '*.a' -exec cp {} "$prefix/lib/" \;
      ;;
    gtest)
      build_into_prefix gtest "$here/tools/deps/gtest"
      ;;
    zlib)
      # With its own configure: Debian's source leaves out the Windows files
      # its CMake build names. Static only, as the tests link it.
      tree=$("$here/tools/debian-source.sh" zlib "$(source_version zlib)" "$work")
      echo "building zlib $(source_version zlib) for $(basename "$toolchain" .cmake)" >&2
      (cd "$tree" && CC="${compiler%g++}gcc" CFLAGS="-O2 -fPIC" ./configure --static --prefix="$prefix" >/dev/null &&
        make -j"$jobs" libz.a >/dev/null && make install >/dev/null)
      ;;
  esac
done
touch "$prefix/.complete"
echo "$prefix"
