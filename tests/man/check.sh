#!/usr/bin/env bash
# The manual page renders without a warning, and lists the same options as
# the help screen: both come from one flag table.
#   check.sh RULESHIFT PAGE
set -euo pipefail
tool=$1
page=$2
warnings=$(groff -man -ww -z "$page" 2>&1)
if [[ -n $warnings ]]; then
  echo "groff warns:"
  echo "$warnings"
  exit 1
fi
help_options=$("$tool" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u)
page_options=$(MANWIDTH=200 man -l "$page" 2>/dev/null | sed -n '/^OPTIONS/,/^[A-Z]/p' | grep -oE -- '--[a-z][a-z-]*' | sort -u)
if [[ $help_options != "$page_options" ]]; then
  echo "help lists:"
  echo "$help_options"
  echo "the manual page lists:"
  echo "$page_options"
  exit 1
fi
echo "1 passed, 0 failed"
