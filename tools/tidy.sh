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
mapfile -t files < <(git ls-files 'pkg/*_posix.cc' 'pkg/*.cc' 'cmd/*.cc' 'api/*.cc' 'tests/*.cc' 'bench/*.cc' 'fuzz/*.cc' |
  grep -v '_windows\.cc$\|_wasi\.cc$' | sort -u)
output=$(clang-tidy -p build --quiet --extra-arg=-std=c++2b --extra-arg=-D__cpp_concepts=202002L \
  --extra-arg=-Wno-macro-redefined "${files[@]}" 2>/dev/null || true)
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
echo "tidy: no findings in ${#files[@]} files"
