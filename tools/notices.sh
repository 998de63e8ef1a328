#!/usr/bin/env bash
# Writes the third-party notices of a linked program from its link map: every
# library file (archive or start-up object) the linker took code from, the
# Debian package that ships it, that package's version and its copyright
# file, grouped by package.
#
#   tools/notices.sh PROGRAM-NAME LINK-MAP [PREFIX=PACKAGE ...] > NOTICES
#
# A PREFIX=PACKAGE pair names the package whose source a library under PREFIX
# was built from (for libraries cross-built outside dpkg, such as protobuf
# for Windows).
set -euo pipefail
name=$1
map=$2
shift 2

# Library files the link used: archive members it included, and objects
# loaded from outside the build tree.
mapfile -t files < <({
  sed -n 's/^\(\/[^ ()]*\.a\)(.*/\1/p' "$map"
  sed -n 's/^LOAD \(\/[^ ]*\.o\)$/\1/p' "$map"
} | while read -r f; do readlink -f "$f"; done | sort -u)

declare -A by_package
for file in "${files[@]}"; do
  package=
  for pair in "$@"; do
    if [[ $file == "${pair%%=*}"* ]]; then
      package=${pair#*=}
    fi
  done
  if [[ -z $package ]]; then
    package=$(dpkg -S "$file" 2>/dev/null | head -n1 | cut -d: -f1 || true)
  fi
  if [[ -z $package ]]; then
    echo "notices: no Debian package ships $file" >&2
    exit 1
  fi
  by_package[$package]+=" $(basename "$file")"
done

rule=$(printf '=%.0s' {1..72})
echo "Third-party software in $name"
echo
echo "$name is licensed under the Apache License, Version 2.0 (see LICENSE)."
echo "It is one static program: it contains code of the libraries below,"
echo "each named with the Debian package it comes from and that package's"
echo "version, followed by the package's copyright and licence statement."
mapfile -t packages < <(printf '%s\n' "${!by_package[@]}" | sort)
for package in "${packages[@]}"; do
  version=$(dpkg-query -W -f='${Version}' "$package")
  copyright=/usr/share/doc/$package/copyright
  if [[ ! -f $copyright ]]; then
    echo "notices: $copyright is missing" >&2
    exit 1
  fi
  echo
  echo "$rule"
  echo "$package $version:$(tr ' ' '\n' <<<"${by_package[$package]}" | sort -u | tr '\n' ' ' | sed 's/ $//')"
  echo "$rule"
  echo
  cat "$copyright"
done
