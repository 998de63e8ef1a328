#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over our sources and fails on
# any finding, or when clang-tidy is missing. Debian's clang-tidy 14 predates
# C++23: it parses as c++2b and cannot instantiate libstdc++ 12's
# std::expected, so its own compile errors are not findings; the files they
# hit are named, since in them the checks may have seen less than all.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-tidy >/dev/null; then
  echo "tidy: clang-tidy is not installed (apt-get install clang-tidy)" >&2
  exit 1
fi
[[ -f build/compile_commands.json ]] || ./build.sh build
[[ -f build-windows/compile_commands.json ]] || ./build.sh windows
common=(--quiet --extra-arg=-std=c++2b --extra-arg=-D__cpp_concepts=202002L --extra-arg=-Wno-macro-redefined)
# Everything of ours that the build machine compiles, the generators
# included, with the native build's flags; the Windows sources with the
# Windows build's, and the mingw-w64 C++ library's headers, which clang does
# not find by itself.
mapfile -t files < <(git ls-files 'pkg/*.cc' 'cmd/*.cc' 'api/*.cc' 'tests/*.cc' 'bench/*.cc' 'fuzz/*.cc' \
  'completions/*.cc' 'jsonschema/*.cc' 'man/*.cc' | grep -v '_windows\.cc$\|_wasi\.cc$' | sort -u)
mapfile -t windows_files < <(git ls-files 'pkg/*_windows.cc' | sort -u)
mingw_cxx=$(ls -d /usr/lib/gcc/x86_64-w64-mingw32/*-posix/include/c++ | head -1)
output=$(clang-tidy -p build "${common[@]}" "${files[@]}" 2>/dev/null || true)
output+=$'\n'$(clang-tidy -p build-windows "${common[@]}" --extra-arg=--target=x86_64-w64-mingw32 \
  --extra-arg=-isystem"$mingw_cxx" --extra-arg=-isystem"$mingw_cxx/x86_64-w64-mingw32" "${windows_files[@]}" \
  2>/dev/null || true)
findings=$(grep -E "(warning|error): .*\[[a-z]" <<<"$output" | grep -v "\[clang-diagnostic-" | sort -u || true)
unparsed=$(grep -E "error: .*\[clang-diagnostic-" <<<"$output" | cut -d: -f1 | sort | uniq -c | sort -rn || true)
if [[ -n $unparsed ]]; then
  echo "tidy: clang could not fully parse these files (compile errors per file); checks there may be incomplete:"
  echo "$unparsed"
fi
if [[ -n $findings ]]; then
  echo "$findings"
  exit 1
fi
echo "tidy: no findings in $((${#files[@]} + ${#windows_files[@]})) files"
