#!/usr/bin/env bash
# Writes the third-party notices of a linked program from its link map:
# every library file (archive or start-up object) the linker took code from,
# the Debian package that ships it, that package's version, source package
# and copyright file.
#
#   tools/notices.sh NAME PLATFORM COMMIT LINK-MAP OUTDIR [PREFIX=PACKAGE ...]
#
# writes OUTDIR/THIRD-PARTY-NOTICES.txt (a summary of each library with its
# version and SPDX licence, where the corresponding sources are, then each
# package's copyright statement), OUTDIR/licenses/ (the full texts of the
# licences the summary names that no statement holds in full) and
# OUTDIR/third-party.tsv (the same facts, a library a line: name, version,
# SPDX licence, Debian source package and its version), from which
# tools/sbom.sh writes a release's SBOMs. A
# PREFIX=PACKAGE pair names the package whose source a library under PREFIX
# was built from (for libraries cross-built outside dpkg, such as protobuf
# for Windows).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
name=$1
platform=$2
commit=${3:-"(the one ruleshift --version names)"}
map=$4
out=$5
shift 5

# Library files the link used: archive members it included (named at the
# start of a line by GNU ld, after the addresses of the section they went
# into by wasm-ld), and objects loaded from outside the build tree.
mapfile -t files < <({
  sed -n 's/^\(.*[[:space:]]\)\{0,1\}\(\/[^ ()]*\.a\)(.*/\2/p' "$map"
  sed -n 's/^LOAD \(\/[^ ]*\.o\)$/\1/p' "$map"
} | sort -u | while read -r f; do readlink -f "$f"; done | sort -u)

# The library a file belongs to and its licence, as "name|SPDX".
gcc_exception="GPL-3.0-or-later WITH GCC-exception-3.1"
describe() {
  local file=$1 package=$2 base
  base=$(basename "$file")
  case $package:$base in
    libc6-dev*:*) echo "GNU C Library (glibc)|LGPL-2.1-or-later" ;;
    *:libstdc++*) echo "GNU C++ Library (libstdc++)|$gcc_exception" ;;
    *:libssp*) echo "GCC stack protector runtime (libssp)|$gcc_exception" ;;
    libgcc-*:* | gcc-*:* | g++-*:* | libstdc++-*:*) echo "GCC runtime (libgcc)|$gcc_exception" ;;
    libprotobuf-dev*:*) echo "Protocol Buffers (protobuf)|BSD-3-Clause" ;;
    zlib1g-dev*:* | libz-mingw-w64-dev*:*) echo "zlib|Zlib" ;;
    mingw-w64-*-dev*:libwinpthread* | mingw-w64-*-dev*:libpthread*) echo "winpthreads|MIT" ;;
    mingw-w64-*-dev*:*) echo "mingw-w64 runtime|ZPL-2.1" ;;
    libc++-*-dev-wasm32*:*) echo "LLVM C++ Library (libc++)|Apache-2.0 WITH LLVM-exception" ;;
    libc++abi-*-dev-wasm32*:*) echo "LLVM C++ ABI Library (libc++abi)|Apache-2.0 WITH LLVM-exception" ;;
    libclang-rt-*-dev-wasm32*:*) echo "LLVM compiler runtime (compiler-rt)|Apache-2.0 WITH LLVM-exception" ;;
    wasi-libc*:*) echo "WASI C Library (wasi-libc)|Apache-2.0 WITH LLVM-exception AND MIT" ;;
    *)
      echo "notices: no licence is known for $base of $package: add it to $0" >&2
      return 1
      ;;
  esac
}

declare -A by_package library_of
for file in "${files[@]}"; do
  package=
  for pair in "$@"; do
    if [[ $file == "${pair%%=*}"* ]]; then
      package=${pair#*=}
    fi
  done
  if [[ -z $package ]]; then
    # As dpkg names the owner: "name:arch" for a package installed for one
    # of several architectures, so that its version is that one's.
    package=$(dpkg -S "$file" 2>/dev/null | head -n1 | sed 's/: .*//' || true)
  fi
  if [[ -z $package ]]; then
    echo "notices: no Debian package ships $file" >&2
    exit 1
  fi
  by_package[$package]+=" $(basename "$file")"
  library=$(describe "$file" "$package")
  library_of[$library]+=" $package"
done
mapfile -t packages < <(printf '%s\n' "${!by_package[@]}" | sort)
mapfile -t libraries < <(printf '%s\n' "${!library_of[@]}" | sort)

# A package that another source package builds from the sources of others
# (Debian's cross-compiler libraries: libc6-dev-arm64-cross comes from
# cross-toolchain-base, built with glibc's sources) names them in its
# Built-Using field: "glibc (= 2.36-8), ..." becomes "glibc 2.36-8, ...".
declare -A version source built_using
for package in "${packages[@]}"; do
  version[$package]=$("$here/package-version.sh" "$package")
  source[$package]=$("$here/package-version.sh" -f '${source:Package} ${source:Version}' "$package")
  built_using[$package]=$("$here/package-version.sh" -f '${Built-Using}' "$package" | sed 's/ (= \([^)]*\))/ \1/g')
done
any_built_using=$(printf '%s' "${built_using[@]}")

# The full licence texts the statements below only point to.
mkdir -p "$out/licenses"
rm -f "$out/licenses/"*.txt
licence_files=()
needs() { grep -q -- "$1" <<<"$(printf '%s\n' "${libraries[@]}")"; }
if needs LGPL-2.1; then
  cp /usr/share/common-licenses/LGPL-2.1 "$out/licenses/LGPL-2.1.txt"
  licence_files+=(licenses/LGPL-2.1.txt)
fi
if needs GPL-3.0; then
  cp /usr/share/common-licenses/GPL-3 "$out/licenses/GPL-3.0.txt"
  licence_files+=(licenses/GPL-3.0.txt)
fi
if needs GCC-exception-3.1; then
  # The exception's text, as GCC's own copyright file holds it.
  sed -n '/^GCC RUNTIME LIBRARY EXCEPTION$/,/requirements of the license of GCC\.$/p' \
    /usr/share/doc/gcc-12-base/copyright >"$out/licenses/GCC-exception-3.1.txt"
  if ! grep -q "No Weakening of GCC Copyleft" "$out/licenses/GCC-exception-3.1.txt"; then
    echo "notices: the GCC Runtime Library Exception is not in /usr/share/doc/gcc-12-base/copyright" >&2
    exit 1
  fi
  licence_files+=(licenses/GCC-exception-3.1.txt)
fi

rule=$(printf '=%.0s' {1..72})
{
  echo "Third-party software in $name ($platform)"
  echo
  echo "$name is licensed under the Apache License, Version 2.0 (LICENSE in the"
  echo "archive and the zip; on Debian, /usr/share/common-licenses/Apache-2.0)."
  echo "It is one static program and contains code of these libraries:"
  echo
  printf '  %-36s %-26s %s\n' "Library" "Version" "Licence (SPDX)"
  for library in "${libraries[@]}"; do
    read -r first _ <<<"${library_of[$library]}"
    printf '  %-36s %-26s %s\n' "${library%%|*}" "${version[$first]}" "${library#*|}"
  done
  echo
  if ((${#licence_files[@]})); then
    echo "The full texts of the GNU licences are in the licenses folder beside"
    echo "this file:"
    printf '  %s\n' "${licence_files[@]}"
    echo "The other licences' texts are in each library's statement below."
  else
    echo "Each licence's text is in the library's statement below."
  fi
  echo
  echo "Corresponding sources: $name's own source tree, whose build links the"
  echo "program again against libraries of the user's choice, at commit"
  echo "  $commit"
  echo "and each library's Debian source package, of the version below"
  echo "(apt-get source NAME=VERSION on Debian, or"
  echo "https://snapshot.debian.org/package/NAME/VERSION/):"
  echo
  for package in "${packages[@]}"; do
    printf '  %-36s from %s\n' "${source[$package]}" "${package%%:*}"
    if [[ -n ${built_using[$package]} ]]; then
      printf '  %-36s built with the sources of %s\n' "" "${built_using[$package]}"
    fi
  done
  if [[ -n $any_built_using ]]; then
    echo
    echo "A package built for cross-compiling comes from a source package of its"
    echo "own, which builds it from the sources it names: the library's code is"
    echo "in the one of the library's name (glibc for the C library, gcc-12 for"
    echo "the GCC libraries), of the version given there."
  fi
  for package in "${packages[@]}"; do
    plain=${package%%:*}
    copyright=/usr/share/doc/$plain/copyright
    if [[ ! -f $copyright ]]; then
      echo "notices: $copyright is missing" >&2
      exit 1
    fi
    echo
    echo "$rule"
    echo "$plain ${version[$package]}:$(tr ' ' '\n' <<<"${by_package[$package]}" | sort -u | tr '\n' ' ' | sed 's/ $//')"
    echo "$rule"
    echo
    cat "$copyright"
  done
} >"$out/THIRD-PARTY-NOTICES.txt"
for library in "${libraries[@]}"; do
  read -r first _ <<<"${library_of[$library]}"
  printf '%s\t%s\t%s\t%s\n' "${library%%|*}" "${version[$first]}" "${library#*|}" "${source[$first]}"
done >"$out/third-party.tsv"
