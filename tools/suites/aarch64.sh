#!/usr/bin/env bash
# Linux aarch64 suite: cross-builds the aarch64 preset with Debian's
# aarch64-linux-gnu GCC and runs its unit and module tests under qemu user-mode
# emulation. Prints ctest's summary and the time taken.
set -u -o pipefail
cd "$(dirname "$0")/../.."
source tools/lib.sh

start=$SECONDS
build_preset aarch64 || exit 1
built=$SECONDS

log=$(mktemp)
trap 'rm -f "$log"' EXIT
ctest --preset aarch64 -j "$jobs" 2>&1 | tee "$log" | grep -vE '^ *(Start|[0-9]+/[0-9]+ Test .* Passed)' || true
echo "aarch64: build $((built - start)) s, tests under qemu $((SECONDS - built)) s"
grep -qE '100% tests passed' "$log"
