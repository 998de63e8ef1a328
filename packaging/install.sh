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
  1)
    case $1 in
      --help | -h)
        echo "usage: $0 [--system | --prefix DIR]"
        echo "Installs ruleshift for you alone under ~/.local, for everyone under /usr/local (--system),"
        echo "or under DIR (--prefix DIR)."
        exit 0
        ;;
      --system) prefix=/usr/local ;;
      *) usage ;;
    esac
    ;;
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

# The program must run here: where it cannot (a program for another
# processor, or for a C library this system lacks), nothing is installed.
# The archive names the platform its program is for (the file platform).
if ! "$here/ruleshift" --version >/dev/null 2>&1; then
  echo "$0: this archive's program is for $(cat "$here/platform" 2>/dev/null || echo "another system")" \
    "and does not run on this machine ($(uname -m)): take the archive for this machine (see README.txt," \
    "The Linux archive)" >&2
  exit 1
fi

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
