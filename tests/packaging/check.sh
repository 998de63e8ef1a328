#!/usr/bin/env bash
# The Linux archive's install script and the archives' READMEs, on a folder
# laid out as the archive is (from a build tree): a per-user install puts
# every file where the table of the README says and fish completes from it
# by itself; --prefix installs the system-wide layout; both users' READMEs
# can be written from the README's sections.
#
#   check.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
passed=0
fail() {
  echo "FAIL: $*"
  status=1
}
ok() { passed=$((passed + 1)); }

archive=$work/ruleshift-1.2.3-linux-amd64
mkdir -p "$archive/completions" "$archive/schemas"
cp "$build/ruleshift" "$build/ruleshift.1" "$src/packaging/install.sh" "$archive/"
cp "$build"/completions/* "$archive/completions/"
cp "$build"/jsonschema/*.json "$archive/schemas/"

# Per user, with a HOME of its own and no XDG variables.
home=$work/home
mkdir -p "$home"
if ! out=$(env -i HOME="$home" PATH=/usr/bin:/bin "$archive/install.sh" 2>&1); then
  fail "install.sh for the user: $out"
fi
for file in .local/bin/ruleshift .local/share/man/man1/ruleshift.1 \
  .local/share/ruleshift/ruleshift-checks.complete.schema.json \
  .local/share/bash-completion/completions/ruleshift .local/share/zsh/site-functions/_ruleshift \
  .config/fish/completions/ruleshift.fish; do
  if [[ -f $home/$file ]]; then ok; else fail "per user: $file is missing"; fi
done
[[ -x $home/.local/bin/ruleshift ]] && ok || fail "per user: the program is not executable"
grep -q "add $home/.local/bin to your PATH" <<<"$out" && ok || fail "per user: no PATH hint in: $out"
"$home/.local/bin/ruleshift" --version >/dev/null && ok || fail "per user: the installed program does not run"
got=$(env -i HOME="$home" PATH=/usr/bin:/bin fish --no-config -c \
  "source $home/.config/fish/completions/ruleshift.fish; complete -C 'ruleshift --identity-type '" | cut -f1 | tr '\n' ' ')
[[ $got == "jwt manual none sub " ]] && ok || fail "per user: fish completes [$got]"
# A second run replaces the files.
env -i HOME="$home" PATH=/usr/bin:/bin "$archive/install.sh" >/dev/null 2>&1 && ok || fail "per user: a second run fails"

# Under a prefix, as --system does under /usr/local.
prefix=$work/prefix
env -i HOME="$home" PATH=/usr/bin:/bin "$archive/install.sh" --prefix "$prefix" >/dev/null 2>&1 || fail "install.sh --prefix failed"
for file in bin/ruleshift share/man/man1/ruleshift.1 share/ruleshift/ruleshift-checks.strict.schema.json \
  share/bash-completion/completions/ruleshift share/zsh/site-functions/_ruleshift \
  share/fish/vendor_completions.d/ruleshift.fish; do
  if [[ -f $prefix/$file ]]; then ok; else fail "prefix: $file is missing"; fi
done
"$archive/install.sh" --bogus >/dev/null 2>&1
[[ $? == 2 ]] && ok || fail "an unknown option is not a usage error"

# The users' READMEs: every section they take exists; Windows' has CRLF.
for platform in linux windows; do
  if text=$("$src/tools/user-readme.sh" $platform); then ok; else fail "user-readme.sh $platform failed"; fi
  grep -q '```' <<<"$text" && fail "user-readme.sh $platform left a code fence" || ok
done
crlf=$("$src/tools/user-readme.sh" windows | grep -c $'\r$')
lines=$("$src/tools/user-readme.sh" windows | wc -l)
[[ $crlf == "$lines" ]] && ok || fail "the Windows README has $crlf CRLF lines of $lines"

echo "$passed passed, $([[ $status == 0 ]] && echo 0 || echo some) failed"
exit $status
