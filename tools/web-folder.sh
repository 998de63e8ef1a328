#!/usr/bin/env bash
# The page's folder, DIR/web, from a WebAssembly build folder DIR: the files
# of web/, the module built in DIR, the options' list that DIR's half on
# the build machine wrote from the flag table, the example, and the editor:
# CodeMirror at the versions web/package-lock.json pins, bundled with
# web/editor.js by esbuild, with the notices of what the bundle took
# (DIR/web/EDITOR-NOTICES.txt); and the schema checker, compiled from the
# JSON Schemas by ajv (checker.js). Prints the folder.
#
#   tools/web-folder.sh DIR
#   tools/web-folder.sh --editor DIR   only the editor's packages
#
# The editor's packages come from npm (`npm ci`), from its cache where it
# holds them: with no network (npm_config_offline=true), a cache that an
# earlier build, or an `npm ci` in web/, filled. Where npm cannot have them,
# this fails at once, saying so in one line.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
editor_only=
if [[ ${1:-} == --editor ]]; then
  editor_only=1
  shift
fi
mkdir -p "$1"
dir=$(cd "$1" && pwd)
deps=$dir/editor-deps
mkdir -p "$deps"
if ! cmp -s "$src/web/package-lock.json" "$deps/package-lock.json" || [[ ! -d $deps/node_modules ]]; then
  cp "$src/web/package.json" "$src/web/package-lock.json" "$deps/"
  if ! (cd "$deps" && npm ci --prefer-offline --no-audit --no-fund --loglevel=error >"$deps/npm.log" 2>&1); then
    rm -f "$deps/package-lock.json"
    echo "the web page's editor comes from npm: npm ci of web/package-lock.json failed (with no network, npm's cache must hold its packages: run npm ci in web/ once where there is one): $(grep -m1 -i 'err' "$deps/npm.log" || tail -1 "$deps/npm.log")" >&2
    exit 1
  fi
fi
[[ -z $editor_only ]] || exit 0
rm -rf "$dir/web" && mkdir -p "$dir/web"
cp "$src"/web/*.html "$src"/web/*.js "$src"/web/*.css "$src"/web/*.svg "$src"/web/*.webmanifest "$dir/web/"
cp "$dir/native/completions/page-flags.js" "$dir/ruleshift.wasm" "$dir/web/"
cp "$src/examples/assertions.json" "$dir/web/example.json"
cd "$src"
NODE_PATH="$deps/node_modules" "$deps/node_modules/.bin/esbuild" web/editor.js --bundle --format=esm \
  --minify --legal-comments=none --log-level=warning --metafile="$deps/meta.json" --outfile="$dir/web/editor.js"
# The schema checker: the strict and complete schemas that the build's half
# on the build machine wrote, compiled by ajv here into checker.js.
schemas=$dir/native/jsonschema
node tools/page-checker.mjs "$deps/node_modules" "$schemas/ruleshift-checks.strict.schema.json" \
  "$schemas/ruleshift-checks.complete.schema.json" >"$deps/checker-source.cjs"
printf 'import checker from "./checker-source.cjs";\nexport default checker;\n' >"$deps/checker-entry.mjs"
"$deps/node_modules/.bin/esbuild" "$deps/checker-entry.mjs" --bundle --format=esm --minify --legal-comments=none \
  --log-level=warning --metafile="$deps/meta-checker.json" --outfile="$dir/web/checker.js"
node tools/bundle-notices.mjs "$deps/meta.json" "$deps/meta-checker.json" >"$dir/web/EDITOR-NOTICES.txt"
# The service worker's release and files: the page's own, named by a hash of
# them all, so that any change is a new release that replaces the old.
(
  cd "$dir/web"
  files=$(ls | grep -v -x -e sw.js | LC_ALL=C sort)
  release=$(cat $files | sha256sum | cut -c1-16)
  list=$(printf '"./", '; for f in $files; do printf '"%s", ' "$f"; done)
  sed -i -e "s|^const RELEASE = \"dev\";|const RELEASE = \"$release\";|" -e "s|^const FILES = \[\"./\"\];|const FILES = [${list%, }];|" sw.js
)
echo "$dir/web"
