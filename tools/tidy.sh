#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over our sources and fails on
# any finding. Debian's clang-tidy 14 predates C++23: it parses as c++2b, and
# its own compile errors on libstdc++'s std::expected (which clang 14 cannot
# instantiate) are not findings, so only check findings are reported.
set -euo pipefail
cd "$(dirname "$0")/.."
[[ -f build/compile_commands.json ]] || ./build.sh build
mapfile -t files < <(git ls-files 'pkg/*.cc' 'cmd/*.cc' 'api/*.cc' 'tests/*.cc' 'bench/*.cc' 'fuzz/*.cc')
findings=$(clang-tidy -p build --quiet --extra-arg=-std=c++2b --extra-arg=-D__cpp_concepts=202002L \
  --extra-arg=-Wno-macro-redefined "${files[@]}" 2>/dev/null | grep -E "(warning|error): .*\[[a-z]" |
  grep -v "\[clang-diagnostic-" | sort -u || true)
if [[ -n $findings ]]; then
  echo "$findings"
  exit 1
fi
echo "clang-tidy: no findings"
