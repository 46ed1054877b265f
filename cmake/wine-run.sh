#!/bin/sh
# Runs a program of the Windows cross build under wine, quietly, in the test
# prefix: $QF_WINEPREFIX if set (the suite makes a fresh temporary one),
# otherwise the build's own (first argument). The prefix is made on first use,
# once, even when several tests start together.
set -e
default_prefix=$1
shift
WINEPREFIX=${QF_WINEPREFIX:-$default_prefix}
WINEDEBUG=-all
# Without its menu builder, wine writes nothing into the user's home (menus,
# desktop entries, file associations).
WINEDLLOVERRIDES=winemenubuilder.exe=d
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
if [ ! -e "$WINEPREFIX/.quillfilter-ready" ]; then
  mkdir -p "$WINEPREFIX"
  flock "$WINEPREFIX/.quillfilter-lock" sh -c '
    [ -e "$WINEPREFIX/.quillfilter-ready" ] && exit 0
    wineboot -i >"$WINEPREFIX/.quillfilter-boot.log" 2>&1 || { cat "$WINEPREFIX/.quillfilter-boot.log" >&2; exit 1; }
    touch "$WINEPREFIX/.quillfilter-ready"'
fi
exec wine "$@"
