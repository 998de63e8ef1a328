#!/usr/bin/env bash
# The scripts that drive the page in headless Chromium and Firefox ESR,
# beside puppeteer-core (pinned in tests/web/package-lock.json), in SCRIPTS.
#
#   tests/web/browser-scripts.sh SCRIPTS
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
scripts=$1
rm -rf "$scripts" && mkdir -p "$scripts"
cp "$src"/tests/web/{package.json,package-lock.json,serve.mjs,page_test.mjs} "$src"/bench/{web.mjs,documents.mjs} "$scripts/"
cd "$scripts" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error
