#!/usr/bin/env bash
# Fetches and unpacks one Debian source package into a folder:
#
#   tools/debian-source.sh SOURCE VERSION DEST
#
# DEST/SOURCE-src holds the unpacked tree (with Debian's patches applied),
# and the script prints its path. The package comes through a private apt
# configuration: a deb-src entry for each deb entry of the machine's own
# sources, with lists and cache of its own inside DEST, so the machine's apt
# setup is never touched.
set -euo pipefail
if (($# != 3)); then
  echo "usage: $0 SOURCE VERSION DEST" >&2
  exit 2
fi
source_package=$1
version=$2
dest=$3
apt_dir=$dest/apt
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
for file in /etc/apt/sources.list.d/*.sources; do
  [[ -f $file ]] || continue
  sed -n 's/^Types:.*\bdeb\b.*/Types: deb-src/;p' "$file"
  echo
done >"$apt_dir/sources.list.d/deb-src.sources"
if [[ -f /etc/apt/sources.list ]]; then
  grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >"$apt_dir/sources.list" || true
fi
touch "$apt_dir/sources.list"
private_apt=(-o Dir::Etc::SourceList="$apt_dir/sources.list" -o Dir::Etc::SourceParts="$apt_dir/sources.list.d"
  -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache" -o APT::Sandbox::User=root)
apt-get "${private_apt[@]}" update -qq >&2
(cd "$dest" && apt-get "${private_apt[@]}" source -qq --download-only "$source_package=$version" >&2 &&
  dpkg-source -x --no-check "$(ls "${source_package}"_*.dsc)" "$source_package-src" >/dev/null)
echo "$dest/$source_package-src"
