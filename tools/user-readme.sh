#!/usr/bin/env bash
# Writes the README.txt of a release archive: the README's opening
# paragraph and the sections a user of that archive needs, as plain text
# (no code fences, no backticks, links as their text).
#
#   tools/user-readme.sh linux|windows > README.txt
#
# The Windows text has CRLF line ends, so that Notepad of any age shows it.
set -euo pipefail
readme=$(dirname "$0")/../README.md
case ${1:-} in
  linux) sections=("Use" "The documents" "Catching misspelled keys" "Exit status and files" "The Linux archive" "Licence") ;;
  windows) sections=("Windows" "Use" "The documents" "Catching misspelled keys" "Exit status and files" "Licence") ;;
  *)
    echo "usage: $0 linux|windows" >&2
    exit 2
    ;;
esac

# One "## NAME" section of the README, without its heading; fails when the
# README has no such section.
section() {
  awk -v want="## $1" '
    $0 == want { inside = 1; found = 1; next }
    /^## / { inside = 0 }
    inside { print }
    END { exit found ? 0 : 1 }' "$readme" || {
    echo "user-readme: README.md has no section \"$1\"" >&2
    return 1
  }
}

plain() {
  sed -e '/^```/d' -e 's/`//g' -e 's/\[\([^]]*\)\]([^)]*)/\1/g'
}

{
  echo "ruleshift"
  echo "========="
  echo
  # The opening paragraph: from the line after the title to the first
  # blank line.
  sed -n '3,/^$/p' "$readme" | plain
  for name in "${sections[@]}"; do
    echo "$name"
    printf '%s\n' "$(printf '%s' "$name" | sed 's/./-/g')"
    section "$name" | plain
  done
} | if [[ $1 == windows ]]; then sed 's/$/\r/'; else cat; fi
