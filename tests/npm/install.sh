#!/usr/bin/env bash
# The npm packages of the WebAssembly build (`ruleshift`) and of the
# machine's program its half on the build machine built (@ruleshift/linux-x64
# or the machine's own), packed as a release packs them and installed
# offline into two empty projects: one where the install step runs, which
# must put the native program itself in the place of the `ruleshift`
# command, and one without install steps (npm --ignore-scripts, as npm 12,
# pnpm and bun install), where the command is node's. Then writes the
# launchers the end-to-end tests start: OUT/native, OUT/node and
# OUT/module (`ruleshift-wasm`).
#
#   install.sh SOURCE_DIR BUILD_DIR NATIVE_DIR OUT
set -euo pipefail
src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
native=$(cd "$3" && pwd)
out=$4
rm -rf "$out" && mkdir -p "$out"
out=$(cd "$out" && pwd)
mapfile -t packages < <("$src/tools/npm-pack.sh" "$out/packages" "$build" "$native")
for flags in "" --ignore-scripts; do
  project=$out/project${flags:+-without-scripts}
  mkdir -p "$project"
  echo '{ "name": "try-ruleshift", "private": true }' >"$project/package.json"
  (cd "$project" && npm install --offline --no-audit --no-fund --loglevel=error ${flags:+"$flags"} "${packages[@]}")
done
status=0
# The command's package names the machine's one as an optional dependency,
# which is how npm finds it where nobody names it.
native_package=$(cat "$native/npm-package")
if ! grep -q "^    \"$native_package\": \"" "$out/project/node_modules/ruleshift/package.json"; then
  echo "FAIL: ruleshift does not list $native_package as an optional dependency"
  status=1
fi
for route in "native project ruleshift" "node project-without-scripts ruleshift" "module project ruleshift-wasm"; do
  read -r route project command <<<"$route"
  command=$out/$project/node_modules/.bin/$command
  # The install step put the program itself in the command's place;
  # without it, the command is node's.
  is=node
  if cmp -s "$(readlink -f "$command")" "$native/ruleshift"; then is=native; fi
  if [[ $route != module && $is != "$route" ]]; then
    echo "FAIL: in $project the ruleshift command is the $is one"
    status=1
  fi
  printf '#!/bin/sh\nexec %q "$@"\n' "$command" >"$out/$route"
  chmod +x "$out/$route"
  echo "$route: $("$out/$route" --version)"
done
# The API's test runs from the project, where `import "ruleshift"` finds
# the package.
cp "$src/tests/npm/api.mjs" "$out/project/"
exit $status
