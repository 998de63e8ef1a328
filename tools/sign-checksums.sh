#!/usr/bin/env bash
# Signs FOLDER/SHA256SUMS with the gpg key KEY: FOLDER/SHA256SUMS.asc, a
# detached, armoured signature, which a user checks with
# `gpg --verify SHA256SUMS.asc SHA256SUMS` before `sha256sum -c SHA256SUMS`.
# Prints the signature's path.
#
#   tools/sign-checksums.sh FOLDER KEY
set -euo pipefail
sums=$1/SHA256SUMS
rm -f "$sums.asc"
gpg --batch --yes --quiet --local-user "$2" --armor --detach-sign --output "$sums.asc" "$sums"
echo "$sums.asc"
