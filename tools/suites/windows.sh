#!/usr/bin/env bash
# Windows suite: cross-builds the windows preset with mingw-w64 and runs its
# tests under wine, in a fresh wine prefix inside a temporary folder that is
# removed afterwards. Prints the build's time (ctest prints the tests') and
# ends with "windows: N passed, N failed".
set -u -o pipefail
cd "$(dirname "$0")/../.."
source tools/lib.sh

tmp=$(mktemp -d "${TMPDIR:-/tmp}/quillfilter-windows.XXXXXX")
export QF_WINEPREFIX="$tmp/prefix"
cleanup() {
  WINEPREFIX="$QF_WINEPREFIX" wineserver -k >/dev/null 2>&1
  rm -rf "$tmp"
}
trap cleanup EXIT
touch "$tmp/started"

# The prefix is made before the tests, so that its first boot does not fall
# into the first test program's listing of its tests.
if check "windows build" build_preset windows &&
   check "fresh wine prefix" cmake/wine-run.sh "$QF_WINEPREFIX" cmd /c exit 0; then
  test_preset windows | tee "$tmp/ctest.log"
  add_counts "$tmp/ctest.log"
fi
check "wine left the home alone" wine_home_untouched "$tmp/started"
suite_summary windows
