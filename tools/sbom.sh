#!/usr/bin/env bash
# Writes the SBOM of a release artifact, as SPDX 2.3 JSON, from the facts
# its build's notices came from (BUILD/third-party.tsv, tools/notices.sh):
# the artifact's ruleshift and each library its program contains, with
# version, licence and Debian source package. Every field follows from the
# artifact, its build and the commit's time (SOURCE_DATE_EPOCH), so the
# SBOM is as reproducible as the artifact.
#
#   tools/sbom.sh ARTIFACT BUILD VERSION > ARTIFACT.spdx.json
#
# The build's settings RULESHIFT_MAINTAINER and RULESHIFT_SOURCE_URL (its
# CMake cache), which the artifact itself names, are the supplier and the
# download location.
set -euo pipefail
artifact=$1
build=$2
version=$3
name=$(basename "$artifact")
sha=$(sha256sum "$artifact" | cut -d' ' -f1)
created=$(date -u -d "@${SOURCE_DATE_EPOCH:?}" +%Y-%m-%dT%H:%M:%SZ)
# A JSON string of the text.
json() { printf '"%s"' "$(printf '%s' "$1" | sed 's/\\/\\\\/g; s/"/\\"/g')"; }
setting() { sed -n "s/^$1:STRING=//p" "$build/CMakeCache.txt"; }
maintainer=$(setting RULESHIFT_MAINTAINER)
supplier=NOASSERTION
[[ -z $maintainer ]] || supplier="Organization: $(sed 's/ <\(.*\)>$/ (\1)/' <<<"$maintainer")"
location=$(setting RULESHIFT_SOURCE_URL)
location=${location:-NOASSERTION}
echo "{"
echo "  \"spdxVersion\": \"SPDX-2.3\","
echo "  \"dataLicense\": \"CC0-1.0\","
echo "  \"SPDXID\": \"SPDXRef-DOCUMENT\","
echo "  \"name\": $(json "$name"),"
echo "  \"documentNamespace\": $(json "https://spdx.org/spdxdocs/$name-$sha"),"
echo "  \"creationInfo\": {\"created\": \"$created\", \"creators\": [\"Tool: ruleshift tools/sbom.sh\"]},"
echo "  \"packages\": ["
echo "    {\"SPDXID\": \"SPDXRef-ruleshift\", \"name\": \"ruleshift\", \"versionInfo\": $(json "$version"),"
echo "     \"supplier\": $(json "$supplier"), \"downloadLocation\": $(json "$location"), \"filesAnalyzed\": false,"
echo "     \"licenseConcluded\": \"Apache-2.0\", \"licenseDeclared\": \"Apache-2.0\", \"copyrightText\": \"NOASSERTION\","
echo "     \"packageFileName\": $(json "$name"), \"checksums\": [{\"algorithm\": \"SHA256\", \"checksumValue\": \"$sha\"}]}"
n=0
while IFS=$'\t' read -r library lib_version licence source_package; do
  n=$((n + 1))
  read -r source_name source_version <<<"$source_package"
  echo "    ,{\"SPDXID\": \"SPDXRef-library-$n\", \"name\": $(json "$library"), \"versionInfo\": $(json "$lib_version"),"
  echo "     \"supplier\": \"Organization: Debian\", \"filesAnalyzed\": false,"
  echo "     \"downloadLocation\": $(json "https://snapshot.debian.org/package/$source_name/$source_version/"),"
  echo "     \"licenseConcluded\": $(json "$licence"), \"licenseDeclared\": $(json "$licence"),"
  echo "     \"copyrightText\": \"NOASSERTION\", \"sourceInfo\": $(json "Debian source package $source_name $source_version")}"
done <"$build/third-party.tsv"
echo "  ],"
echo "  \"relationships\": ["
printf '    {"spdxElementId": "SPDXRef-DOCUMENT", "relationshipType": "DESCRIBES", "relatedSpdxElement": "SPDXRef-ruleshift"}'
for ((i = 1; i <= n; i++)); do
  printf ',\n    {"spdxElementId": "SPDXRef-ruleshift", "relationshipType": "CONTAINS", "relatedSpdxElement": "SPDXRef-library-%d"}' "$i"
done
echo
echo "  ]"
echo "}"
