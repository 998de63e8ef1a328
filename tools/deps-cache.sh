# shellcheck shell=bash
# Sourced by the dependency builder (cross-deps.sh).
#
#   cached_prefix NAME KEY
#
# The prefix NAME-KEY under the cache (RULESHIFT_DEPS_CACHE, by default
# /var/cache/ruleshift): when a build there completed, prints it and ends
# the script; otherwise sets `prefix`, `work` (a temporary folder, removed
# when the script ends) and `jobs` for the build.
cached_prefix() {
  local cache=${RULESHIFT_DEPS_CACHE:-/var/cache/ruleshift}
  prefix=$cache/$1-$2
  if [[ -f $prefix/.complete ]]; then
    echo "$prefix"
    exit 0
  fi
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  # shellcheck disable=SC2034 # used by the script that sources this
  jobs=$(nproc)
}
