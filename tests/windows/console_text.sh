#!/bin/sh
# The Windows program's text on a console whose code page is not UTF-8 (a
# tmux pane gives wine a console with code page 437, as a US Windows console
# has): failure texts with a no-break space or a non-ASCII path, and a
# document with non-ASCII text, must read as they are.
#
#   console_text.sh PROGRAM     (PROGRAM runs the exe, e.g. through wine)
set -eu
program=$1
socket=ruleshift-console-$$
work=$(mktemp -d)
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"
missing=missing-$(printf '\303\251').json
printf '{"assertions":[null]}' >bad.json
printf '{"assertions":[{"check":{"subjectId":"\303\251\346\227\245"}}]}' >ok.json
# The pane stays open after the runs so that its screen can be read.
tmux -L "$socket" new-session -d -x 200 -y 60 \
  "'$program' --input $missing; '$program' --input bad.json; '$program' --input ok.json; tmux -L '$socket' wait-for -S done; exec cat"
timeout 300 tmux -L "$socket" wait-for done
tmux -L "$socket" capture-pane -p -J -S -100 >screen.txt
status=0
for line in \
  "CreateFile $missing: The system cannot find the file specified." \
  "proto:$(printf '\302\240')syntax error (line 1:16): unexpected token null" \
  "\"identity\": \"$(printf '\303\251\346\227\245')\","; do
  if ! grep -qF -- "$line" screen.txt; then
    echo "not on the screen: $line"
    status=1
  fi
done
if [ $status -ne 0 ]; then
  echo "--- screen ---"
  cat screen.txt
fi
exit $status
