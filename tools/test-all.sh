#!/usr/bin/env bash
# Runs every test suite: the release build, the sanitizer builds, then each
# script in tools/suites/ (cross builds, fuzzers, stress runs, other systems).
# Each part ends with a line "NAME: N passed, N failed" (a part without one
# counts as one failure); a part that leaves something out prints a line
# "skipped: NAME: WHY", and the last lines list those before the total, which
# adds the parts up. Exits non-zero on any failure.
#   PRESETS  the presets to run (default: release debug tsan); when set, no suites run
#   JOBS     parallel build and test jobs (default: the number of processors)
# Missing packages of tools/packages/*.txt are installed first.
set -u -o pipefail
cd "$(dirname "$0")/.."
source tools/lib.sh

install_packages || exit 1

total_passed=0
total_failed=0
skipped=()
status=0

# part NAME COMMAND [ARG ...]: runs one part, shows its output, adds up its summary line.
part() {
  local name=$1 log counts start=$SECONDS
  shift
  log=$(mktemp)
  echo "=== $name"
  "$@" 2>&1 | tee "$log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
  counts=$(summary_counts "$log")
  mapfile -t -O ${#skipped[@]} skipped < <(sed -n 's/^skipped: //p' "$log")
  rm -f "$log"
  total_passed=$((total_passed + ${counts% *}))
  total_failed=$((total_failed + ${counts#* }))
  [ "${counts#* }" -eq 0 ] || status=1
  echo "=== $name: $((SECONDS - start)) s"
}

preset() { build_preset "$1" && test_preset "$1"; }

for name in ${PRESETS:-release debug tsan}; do
  part "$name" preset "$name"
done
if [ -z "${PRESETS:-}" ]; then
  for suite in tools/suites/*.sh; do
    [ -e "$suite" ] && part "$(basename "$suite" .sh)" bash "$suite"
  done
fi

if [ ${#skipped[@]} -gt 0 ]; then
  echo "left out (${#skipped[@]}):"
  printf '  %s\n' "${skipped[@]}"
fi
echo "total: $total_passed passed, $total_failed failed, ${#skipped[@]} skipped"
exit $status
