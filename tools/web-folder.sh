#!/usr/bin/env bash
# The page's folder, DIR/web, from a WebAssembly build folder DIR: the files
# of web/, the module built in DIR, the options' list that DIR's half on
# the build machine wrote from the flag table, the example, and the editor:
# CodeMirror at the versions web/package-lock.json pins, bundled with
# web/editor.js by esbuild, with the notices of what the bundle took
# (DIR/web/EDITOR-NOTICES.txt). Prints the folder.
#
#   tools/web-folder.sh DIR
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
dir=$(cd "$1" && pwd)
deps=$dir/editor-deps
rm -rf "$dir/web" && mkdir -p "$dir/web" "$deps"
cp "$src"/web/*.html "$src"/web/*.js "$src"/web/*.css "$dir/web/"
cp "$dir/native/completions/page-flags.js" "$dir/ruleshift.wasm" "$dir/web/"
cp "$src/examples/assertions.json" "$dir/web/example.json"
cp "$src/web/package.json" "$src/web/package-lock.json" "$deps/"
(cd "$deps" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
cd "$src"
NODE_PATH="$deps/node_modules" "$deps/node_modules/.bin/esbuild" web/editor.js --bundle --format=esm \
  --minify --legal-comments=none --log-level=warning --metafile="$deps/meta.json" --outfile="$dir/web/editor.js"
node tools/bundle-notices.mjs "$deps/meta.json" >"$dir/web/EDITOR-NOTICES.txt"
echo "$dir/web"
