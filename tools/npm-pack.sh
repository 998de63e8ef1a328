#!/usr/bin/env bash
# The npm packages of build folders into folder OUT (emptied first): each
# build's install component npm (cmake/packaging.cmake), its package's name
# in BUILD/npm-package. One of them is `ruleshift`, from the WebAssembly
# build, which lists the others as its optional dependencies. `npm pack`
# gives every file one time; the modes are set here, whatever the umask.
# Prints the packed files.
#
#   tools/npm-pack.sh OUT BUILD...
set -euo pipefail
given=$1
rm -rf "$given" && mkdir -p "$given/stage"
out=$(cd "$given" && pwd)
shift
stage=$out/stage
optional=()
for dir in "$@"; do
  package=$(cat "$dir/npm-package")
  cmake --install "$dir" --component npm --prefix "$stage/${package#@ruleshift/}" >/dev/null
  [[ $package == ruleshift ]] || optional+=("$package")
done
chmod -R u=rwX,go=rX "$stage"
json=$stage/ruleshift/package.json
version=$(sed -n 's/^  "version": "\(.*\)",$/\1/p' "$json")
deps=$(printf '    "%s": "'"$version"'",\n' "${optional[@]}")
deps=${deps%,}
sed -i "s|^@OPTIONAL@$|${deps//$'\n'/\\n}|" "$json"
for package in "$stage"/*/; do
  (cd "$out" && npm pack "$package" --silent >/dev/null)
done
rm -rf "$stage"
ls "$given"/*.tgz
