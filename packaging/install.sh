#!/bin/sh
# Installs ruleshift from this folder (the Linux archive): the program, its
# manual page, the JSON Schemas and the shell completions.
#
#   ./install.sh                 for you alone, under ~/.local
#   ./install.sh --system        for everyone, under /usr/local (as root)
#   ./install.sh --prefix DIR    for everyone, under DIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
usage() {
  echo "usage: $0 [--system | --prefix DIR]" >&2
  exit 2
}
prefix=
case $# in
  0) ;;
  1) [ "$1" = --system ] || usage; prefix=/usr/local ;;
  2) [ "$1" = --prefix ] && [ -n "$2" ] || usage; prefix=$2 ;;
  *) usage ;;
esac

if [ -z "$prefix" ]; then
  # Per user: the XDG places each shell looks in by itself.
  : "${HOME:?HOME is not set}"
  data=${XDG_DATA_HOME:-$HOME/.local/share}
  bin=$HOME/.local/bin
  man1=$data/man/man1
  schemas=$data/ruleshift
  bash_dir=$data/bash-completion/completions
  zsh_dir=$data/zsh/site-functions
  fish_dir=${XDG_CONFIG_HOME:-$HOME/.config}/fish/completions
else
  bin=$prefix/bin
  man1=$prefix/share/man/man1
  schemas=$prefix/share/ruleshift
  bash_dir=$prefix/share/bash-completion/completions
  zsh_dir=$prefix/share/zsh/site-functions
  fish_dir=$prefix/share/fish/vendor_completions.d
fi

# The program's processor, from its ELF header (e_machine, in the byte
# order the header's sixth byte gives), as `uname -m` names the machines
# that run it.
machine_of() {
  set -- $(od -An -tu1 -j5 -N1 "$1") $(od -An -tu1 -j18 -N2 "$1")
  if [ "$1" = 2 ]; then number=$(($2 * 256 + $3)); else number=$(($3 * 256 + $2)); fi
  case $number in
    62) echo "x86_64" ;;
    183) echo "aarch64" ;;
    40) echo "armv7l armv8l aarch64" ;;
    22) echo "s390x" ;;
    *) echo "unknown" ;;
  esac
}
# A 32-bit ARM program also runs on the 64-bit kernels of 32-bit ARM
# systems (Raspberry Pi OS), whose uname -m says aarch64.
machine=$(uname -m)
wanted=$(machine_of "$here/ruleshift")
case " $wanted " in
  *" $machine "*) ;;
  *)
    echo "$0: this archive's program is for $(echo "$wanted" | cut -d' ' -f1) and this machine is $machine:" \
      "take the archive for $machine (see README.txt, The Linux archive)" >&2
    exit 1
    ;;
esac

# put SOURCE DIR NAME MODE
put() {
  mkdir -p "$2"
  cp "$here/$1" "$2/$3.tmp.$$"
  chmod "$4" "$2/$3.tmp.$$"
  mv -f "$2/$3.tmp.$$" "$2/$3"
  echo "  $2/$3"
}
echo "installing ruleshift:"
put ruleshift "$bin" ruleshift 755
put ruleshift.1 "$man1" ruleshift.1 644
for schema in "$here"/schemas/*.json; do
  put "schemas/$(basename "$schema")" "$schemas" "$(basename "$schema")" 644
done
put completions/ruleshift.bash "$bash_dir" ruleshift 644
put completions/_ruleshift "$zsh_dir" _ruleshift 644
put completions/ruleshift.fish "$fish_dir" ruleshift.fish 644

case ":${PATH:-}:" in
  *":$bin:"*) ;;
  *) echo "add $bin to your PATH to call ruleshift by name" ;;
esac
if [ -z "$prefix" ]; then
  echo "zsh: put fpath=($zsh_dir \$fpath) before compinit in ~/.zshrc"
fi
