#!/bin/sh
# The generic WASI command module under node's own node:wasi: the example
# converted to the native program's bytes, and a missing input failing with
# status 1 and a line that names it.
#
#   tests/web/wasi_command.sh MODULE NATIVE-PROGRAM EXAMPLE
set -eu
module=$1 native=$2 example=$3
runner=$(cd "$(dirname "$0")" && pwd)/wasi_command.mjs
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$example" "$work/in.json"
"$native" --input "$work/in.json" --output "$work/native.json"
cd "$work"
node --no-warnings "$runner" "$module" --input in.json --output module.json
cmp native.json module.json
status=0
node --no-warnings "$runner" "$module" --input missing.json >/dev/null 2>err || status=$?
if [ "$status" != 1 ] || ! grep -q 'missing.json' err; then
  echo "generic module: status $status, error: $(cat err)" >&2
  exit 1
fi
echo "generic WASI module under node:wasi: ok"
