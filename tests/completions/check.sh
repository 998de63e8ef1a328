#!/usr/bin/env bash
# Drives each shell's own completion with the generated scripts: bash's
# completion function with COMP_WORDS, fish's `complete -C`, and zsh's
# completion system in a pseudo-terminal (zpty).
#
#   check.sh COMPLETIONS_DIR
set -uo pipefail
dir=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/files"
touch "$work/files/checks.json" "$work/files/other.txt"
status=0
fail() {
  echo "FAIL: $*"
  status=1
}
# expect NAME "got" "want", both as sorted space-separated words.
expect() {
  local got want
  got=$(tr ' ' '\n' <<<"$2" | sed '/^$/d' | sort | tr '\n' ' ')
  want=$(tr ' ' '\n' <<<"$3" | sed '/^$/d' | sort | tr '\n' ' ')
  [[ $got == "$want" ]] || fail "$1: got [$got], want [$want]"
}

all_flags="--help -h --input -i --output -o --policy-name --policy-path --policy-rule --identity-type --stdin --version"

# bash: words as the shell splits them ("=" breaks words), the cursor in the
# last one.
bash_complete() {
  (cd "$work/files" && bash --norc -c '
    source "$1"; shift
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
    _ruleshift
    echo "${COMPREPLY[*]}"' _ "$dir/ruleshift.bash" "$@")
}
expect "bash: every flag" "$(bash_complete ruleshift "")" "$all_flags"
expect "bash: long prefix" "$(bash_complete ruleshift --po)" "--policy-name --policy-path --policy-rule"
expect "bash: identity types" "$(bash_complete ruleshift --identity-type "")" "sub jwt manual none"
expect "bash: identity type after =" "$(bash_complete ruleshift --identity-type = j)" "jwt"
expect "bash: files after --input" "$(bash_complete ruleshift --input c)" "checks.json"
expect "bash: files after -o" "$(bash_complete ruleshift -o "")" "checks.json other.txt"
expect "bash: nothing after --policy-name" "$(bash_complete ruleshift --policy-name "")" ""
expect "bash: no --stdin after --input" "$(bash_complete ruleshift --input a.json --st)" ""
expect "bash: no --input after --stdin" "$(bash_complete ruleshift --stdin --in)" ""
expect "bash: no -i after --stdin" "$(bash_complete ruleshift --stdin -i)" ""
expect "bash: --stdin alone" "$(bash_complete ruleshift --st)" "--stdin"

# fish: the completions of a command line, first column only.
fish_complete() {
  (cd "$work/files" && fish --no-config -c "source $dir/ruleshift.fish; complete -C '$1'" | cut -f1 | tr '\n' ' ')
}
expect "fish: every long flag" "$(fish_complete 'ruleshift --')" \
  "--help --input --output --policy-name --policy-path --policy-rule --identity-type --stdin --version"
expect "fish: identity types" "$(fish_complete 'ruleshift --identity-type ')" "sub jwt manual none"
described=$(cd "$work/files" && fish --no-config -c "source $dir/ruleshift.fish; complete -C 'ruleshift --identity-type '" | grep -c $'\t' || true)
expect "fish: no value repeats the flag's description" "$described" "0"
expect "fish: the flag keeps its description" \
  "$(fish --no-config -c "source $dir/ruleshift.fish; complete -C 'ruleshift --identity-t'" | cut -f2 | tr ' ' '_')" \
  "identity_type_(sub|jwt|manual|none)"
expect "fish: files after --input" "$(fish_complete 'ruleshift --input c')" "checks.json"
expect "fish: no --stdin after --input" "$(fish_complete 'ruleshift --input a.json --st')" ""
expect "fish: no --input after --stdin" "$(fish_complete 'ruleshift --stdin --inp')" ""
expect "fish: --stdin alone" "$(fish_complete 'ruleshift --st')" "--stdin"

# zsh: the script parses, then a tab after --identity-type in an interactive
# zsh on a pseudo-terminal (zpty) lists the four identity types. Each read
# waits for a pattern; `timeout` only stops a broken run.
zsh -n "$dir/_ruleshift" || fail "zsh: the script does not parse"
mkdir -p "$work/zfunc"
cp "$dir/_ruleshift" "$work/zfunc/_ruleshift"
listed=$(cd "$work" && timeout 120 zsh -f -c '
  zmodload zsh/zpty
  zpty z zsh -f -i
  zpty -w z "PS1=\"%% \"; fpath=($1 \$fpath); autoload -Uz compinit; compinit -u -D; print -r -- SET\"UP\"DONE"
  zpty -r z out "*SETUPDONE*"
  zpty -w -n z "ruleshift --identity-type "$'"'"'\t'"'"'
  zpty -r z out "*sub*"
  print -r -- "$out"
  zpty -d z' _ "$work/zfunc" 2>&1)
for word in sub jwt manual none; do
  grep -q "$word" <<<"$listed" || fail "zsh: $word is not listed after --identity-type"
done
exit $status
