#!/usr/bin/env bash
# Linux aarch64 suite: cross-builds the aarch64 preset with Debian's
# aarch64-linux-gnu GCC and runs its unit and module tests under qemu user-mode
# emulation. Prints the build's time (ctest prints the tests') and ends with
# "aarch64: N passed, N failed".
set -u -o pipefail
cd "$(dirname "$0")/../.."
source tools/lib.sh

log=$(mktemp)
trap 'rm -f "$log"' EXIT
if check "aarch64 build" build_preset aarch64; then
  test_preset aarch64 | tee "$log"
  add_counts "$log"
fi
suite_summary aarch64
