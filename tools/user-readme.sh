#!/usr/bin/env bash
# Writes the README.txt of a release archive: the README's opening
# paragraph and the sections a user of that platform's archive needs (by
# its kind: linux, windows or wasi, the page's), as plain text
# (no code fences, no backticks, links as their text), with the version and
# the platform filled in where the README says <version> and <platform>:
#
#   tools/user-readme.sh PLATFORM VERSION [SOURCE] > README.txt
#
# SOURCE is the address of the release's source, which the text then gives
# where the README says "this repository".
#
# Inside a section, a block between "<!-- archives: KIND... -->" and
# "<!-- archives: end -->" is kept only in the archives of those kinds
# (linux for linux-*, windows for windows-*; none keeps it out of every
# archive: lines for those who build from source). The Windows text has
# CRLF line ends, so that Notepad of any age shows it.
set -euo pipefail
readme=$(dirname "$0")/../README.md
if (($# < 2 || $# > 3)); then
  echo "usage: $0 PLATFORM VERSION [SOURCE]" >&2
  exit 2
fi
platform=$1
version=$2
source=${3:-}
kind=${platform%%-*}
case $kind in
  linux) sections=(Use "The documents" "Catching misspelled keys" "Exit status and files" "The Linux archive" Licence) ;;
  windows) sections=(Windows Use "The documents" "Catching misspelled keys" "Exit status and files" Licence) ;;
  wasi) sections=("In the browser" "The documents" Licence) ;;
  *)
    echo "user-readme: no archive for platform $platform" >&2
    exit 2
    ;;
esac

# One "## NAME" section of the README, without its heading and with only the
# archive blocks of this kind; fails when the README has no such section.
section() {
  awk -v want="## $1" -v kind="$kind" '
    BEGIN { keep = 1 }
    $0 == want { inside = 1; found = 1; next }
    /^## / { inside = 0 }
    !inside { next }
    /^<!-- archives: end -->$/ { keep = 1; next }
    /^<!-- archives: .* -->$/ {
      keep = 0
      n = split(substr($0, 15, length($0) - 18), kinds, " ")
      for (i = 1; i <= n; i++) if (kinds[i] == kind) keep = 1
      next
    }
    keep { print }
    END { exit found ? 0 : 1 }' "$readme" || {
    echo "user-readme: README.md has no section \"$1\"" >&2
    return 1
  }
}

# A command (a code span with a space in it) that ends a line ends it
# without the full stop after it, and keeps a space before a comma, colon or
# semicolon, so that what is pasted is the command alone. Markdown's bold
# is plain text there.
plain() {
  sed -e '/^```/d' -e 's/[*][*]//g' -e 's/\(`[^`]* [^`]*`\)\.$/\1/' -e 's/\(`[^`]* [^`]*`\)\([.,;:]\)/\1 \2/g' -e 's/`//g' -e 's/\[\([^]]*\)\]([^)]*)/\1/g' -e "s/<version>/$version/g" \
    -e "s/<platform>/$platform/g" -e "s|this repository|${source:-this repository}|g"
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
} | if [[ $kind == windows ]]; then sed 's/$/\r/'; else cat; fi
