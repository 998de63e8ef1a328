#!/usr/bin/env bash
# Checks that a release can be reproduced: builds `./build.sh release` from
# two fresh clones of HEAD in different folders, one after the other, and
# compares every artifact byte for byte: each platform's program (both
# WebAssembly modules too) and everything in dist/ (tar archives, the Windows
# zip, the web page's zip, the generic WASI module, Debian packages, the npm
# tarballs in dist/npm, SHA256SUMS). On a difference,
# diffoscope (installed when missing) shows where.
#
#   tools/reproduce.sh
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$here" rev-parse HEAD)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dirs=("$work/first/ruleshift" "$work/second-build/elsewhere/ruleshift")
for dir in "${dirs[@]}"; do
  git clone -q "$here" "$dir"
  git -C "$dir" checkout -q "$commit"
  echo "building $commit in $dir" >&2
  (cd "$dir" && ./build.sh release >"$work/$(basename "$(dirname "$dir")").log" 2>&1) ||
    { echo "reproduce: the release build in $dir failed" >&2; tail -20 "$work/$(basename "$(dirname "$dir")").log" >&2; exit 1; }
done
artifacts=()
while read -r file; do
  artifacts+=("$file")
done < <(cd "${dirs[0]}" && ls -d build-release*/ruleshift build-release*/ruleshift.exe build-release*/ruleshift*.wasm 2>/dev/null)
while read -r file; do
  artifacts+=("$file")
done < <(cd "${dirs[0]}" && find dist -type f | sort)
status=0
for artifact in "${artifacts[@]}"; do
  a=${dirs[0]}/$artifact
  b=${dirs[1]}/$artifact
  if cmp -s "$a" "$b"; then
    echo "identical  $(sha256sum "$a" | cut -c1-16)  $artifact"
  else
    echo "DIFFERENT  $artifact"
    status=1
    if ! command -v diffoscope >/dev/null; then
      DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends diffoscope >/dev/null
    fi
    diffoscope "$a" "$b" | head -100 || true
  fi
done
exit $status
