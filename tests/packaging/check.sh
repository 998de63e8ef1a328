#!/usr/bin/env bash
# The Linux archive's install script and the archives' READMEs, on the
# archive's folder as the build installs it: a per-user install puts
# every file where the table of the README says and fish completes from it
# by itself; --prefix installs the system-wide layout; every users' README
# can be written from the README's sections; the README's table of
# platforms is build.sh's.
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
# What the release packs (cmake/packaging.cmake).
cmake --install "$build" --component archive --prefix "$archive" >/dev/null || fail "the archive's component"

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
help=$("$archive/install.sh" --help 2>&1)
[[ $? == 0 && $help == "usage: "* ]] && ok || fail "--help: [$help]"

# A program for another processor (here an s390x ELF header, big-endian)
# is refused before anything is installed.
foreign=$work/foreign
mkdir -p "$foreign"
cp "$archive/install.sh" "$foreign/"
printf '\177ELF\002\002\001\000\000\000\000\000\000\000\000\000\000\002\000\026' >"$foreign/ruleshift"
chmod +x "$foreign/ruleshift"
echo linux-s390x >"$foreign/platform"
out=$(env -i HOME="$work/foreign-home" PATH=/usr/bin:/bin "$foreign/install.sh" 2>&1)
[[ $? == 1 ]] && ok || fail "a foreign program is installed"
grep -q "program is for linux-s390x and does not run on this machine ($(uname -m))" <<<"$out" && ok ||
  fail "a foreign program: $out"
[[ ! -e $work/foreign-home ]] && ok || fail "a foreign program: files were installed"

# The users' READMEs of every platform's archive: every section they take
# exists, the version and platform are filled in, no archive keeps another
# platform's or a developer's lines; Windows' has CRLF.
declare -A readme
for platform in linux-amd64 linux-armhf windows-amd64 wasi-wasm32; do
  if readme[$platform]=$("$src/tools/user-readme.sh" $platform 9.8.7); then ok; else fail "the README of $platform: none"; fi
  text=${readme[$platform]}
  grep -q '```' <<<"$text" && fail "the README of $platform left a code fence" || ok
  grep -q -e '<version>' -e '<platform>' -e '<!--' -e 'build\.sh' -e 'cmake --install' <<<"$text" &&
    fail "the README of $platform keeps a placeholder, a marker or a developer's line" || ok
  grep -q '[*][*]' <<<"$text" && fail "the README of $platform keeps Markdown's bold" || ok
done
grep -q 'signal' <<<"${readme[wasi-wasm32]}" && fail "the page's README speaks of signals, which a browser has none of" || ok
grep -q 'ruleshift-9.8.7-linux-armhf/install.sh' <<<"${readme[linux-armhf]}" && ok ||
  fail "the armhf README does not name its own folder"
windows=${readme[windows-amd64]}
grep -q -e 'timeout -k' -e '--stdin <' -e 'XDG_DATA_HOME' <<<"$windows" && fail "the Windows README keeps Linux lines" || ok
crlf=$(grep -c $'\r$' <<<"$windows")
lines=$(wc -l <<<"$windows")
[[ $crlf == "$lines" ]] && ok || fail "the Windows README has $crlf CRLF lines of $lines"

# The tree's version, which a release stamps, has its section in the
# changelog.
grep -qx "## \[$(cat "$src/VERSION")\]" "$src/CHANGELOG.md" && ok || fail "CHANGELOG.md has no section for VERSION"

# The README's one table of platforms has the rows of build.sh's, in order.
want=$("$src/build.sh" platforms | awk 'NR > 1 { print $1 }')
got=$(awk '/^## / { inside = ($0 == "## Platforms") } inside && /^\| `/ { print $2 }' "$src/README.md" | tr -d '`')
[[ $got == "$want" ]] && ok || fail "the README's platforms are [${got//$'\n'/ }], build.sh's [${want//$'\n'/ }]"

echo "$passed passed, $([[ $status == 0 ]] && echo 0 || echo some) failed"
exit $status
