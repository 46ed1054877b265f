#!/usr/bin/env bash
# Windows suite: cross-builds the windows preset with mingw-w64 and runs its
# tests under wine, in a fresh wine prefix inside a temporary folder that is
# removed afterwards. Prints ctest's summary and the time taken.
set -u -o pipefail
cd "$(dirname "$0")/../.."

jobs=${JOBS:-$(nproc)}
start=$SECONDS
tmp=$(mktemp -d "${TMPDIR:-/tmp}/quillfilter-windows.XXXXXX")
export QF_WINEPREFIX="$tmp/prefix"
cleanup() {
  WINEPREFIX="$QF_WINEPREFIX" wineserver -k >/dev/null 2>&1
  rm -rf "$tmp"
}
trap cleanup EXIT

if ! cmake --preset windows >"$tmp/build.log" 2>&1 ||
   ! cmake --build --preset windows -j "$jobs" >>"$tmp/build.log" 2>&1; then
  cat "$tmp/build.log"
  echo "windows: build failed"
  exit 1
fi
built=$SECONDS

ctest --preset windows -j "$jobs" 2>&1 | tee "$tmp/ctest.log" | grep -vE '^ *(Start|[0-9]+/[0-9]+ Test .* Passed)' || true
echo "windows: build $((built - start)) s, tests under wine $((SECONDS - built)) s"
grep -qE '100% tests passed' "$tmp/ctest.log"
