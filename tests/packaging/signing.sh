#!/usr/bin/env bash
# The release's checksums signed with a key made here and thrown away: the
# signature verifies, and fails for a changed SHA256SUMS.
#
#   signing.sh SOURCE_DIR
set -euo pipefail
src=$(cd "$1" && pwd)
work=$(mktemp -d)
export GNUPGHOME=$work/gnupg
trap 'gpgconf --kill all 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -m 700 "$GNUPGHOME" "$work/dist"
gpg --batch --quiet --passphrase '' --quick-gen-key 'ruleshift test <test@ruleshift.invalid>' ed25519 sign never
echo "0000  ruleshift-1.2.3-linux-amd64.tar.gz" >"$work/dist/SHA256SUMS"
"$src/tools/sign-checksums.sh" "$work/dist" test@ruleshift.invalid >/dev/null
gpg --batch --quiet --verify "$work/dist/SHA256SUMS.asc" "$work/dist/SHA256SUMS" 2>/dev/null ||
  { echo "FAIL: the signature does not verify"; exit 1; }
echo "1111  ruleshift-1.2.3-linux-amd64.tar.gz" >"$work/dist/SHA256SUMS"
if gpg --batch --quiet --verify "$work/dist/SHA256SUMS.asc" "$work/dist/SHA256SUMS" 2>/dev/null; then
  echo "FAIL: the signature verifies a changed SHA256SUMS"
  exit 1
fi
echo "signed and verified"
