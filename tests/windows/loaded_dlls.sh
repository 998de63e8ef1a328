#!/usr/bin/env bash
# A run of the exe under wine loads neither user32 nor gdi32 (a console
# program that loads user32 stops getting log-off and shutdown events):
# wine's +loaddll channel lists every library it loads.
#   loaded_dlls.sh LAUNCH     (LAUNCH starts the exe through wine)
set -uo pipefail
loads=$(WINEDEBUG=+loaddll "$1" --version 2>&1 >/dev/null | grep -i "loaddll" | sed 's/.*Loaded L"\([^"]*\)".*/\1/')
if ! grep -qi "ruleshift.exe" <<<"$loads"; then
  echo "FAIL: wine listed no loads:"
  echo "$loads"
  exit 1
fi
if grep -Ei '\\(user32|gdi32)\.dll$' <<<"$loads"; then
  echo "FAIL: the run loads the libraries above; every load:"
  echo "$loads"
  exit 1
fi
echo "$(wc -l <<<"$loads") libraries loaded, neither user32 nor gdi32"
