#!/usr/bin/env bash
# Prints the installed version of one Debian package, for one architecture,
# or another of its fields in dpkg-query's format:
#
#   tools/package-version.sh [-f FORMAT] PACKAGE[:ARCH]
#
# A package that is installed for several architectures (multiarch: amd64
# and arm64 side by side) has one version per architecture, so a name
# without ":ARCH" means the build machine's own architecture, unless the
# package is not architecture-specific (Architecture: all, or a foreign
# package such as a cross toolchain). Anything but exactly one installed
# version is an error that says what was found.
set -euo pipefail
format='${Version}'
if [[ ${1:-} == -f ]]; then
  format=$2
  shift 2
fi
if (($# != 1)); then
  echo "usage: $0 [-f FORMAT] PACKAGE[:ARCH]" >&2
  exit 2
fi
query=$1
if [[ $query != *:* ]]; then
  # Qualified by the machine's architecture when installed that way.
  native=$query:$(dpkg --print-architecture)
  if dpkg-query -W -f='${Status}' "$native" 2>/dev/null | grep -q "install ok installed"; then
    query=$native
  fi
fi
mapfile -t versions < <(dpkg-query -W -f="\${Status}\t$format\n" "$query" 2>/dev/null |
  sed -n 's/^install ok installed\t//p')
if ((${#versions[@]} != 1)); then
  found=$(dpkg-query -W -f='  ${Package}:${Architecture} ${Version} (${Status})\n' "${query%%:*}" 2>/dev/null || true)
  echo "package-version: expected one installed version of $query, found ${#versions[@]}${found:+:}" >&2
  [[ -z $found ]] || echo "$found" >&2
  exit 1
fi
echo "${versions[0]}"
