#!/bin/sh
# Starts a Windows program under wine with a prefix of the build's own,
# which the first start readies (the others wait for it): no debug chatter
# unless WINEDEBUG asks for some, UTF-8, and no TZ that names a zone of the
# IANA database (wine's C runtime misreads those; a POSIX rule such as
# "CET-1" it reads).
#
#   wine.sh PREFIX PROGRAM [ARGUMENT...]
set -eu
WINEPREFIX=$1
WINEDEBUG=${WINEDEBUG:--all}
LANG=C.UTF-8
export WINEPREFIX WINEDEBUG LANG
case ${TZ-} in
  */* | :*) unset TZ ;;
esac
shift
if [ ! -f "$WINEPREFIX/.ready" ]; then
  mkdir -p "$WINEPREFIX"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.ready" ]; then
      wineboot --init >/dev/null 2>&1
      touch "$WINEPREFIX/.ready"
    fi
  ) 9>"$WINEPREFIX/.lock"
fi
exec wine "$@"
