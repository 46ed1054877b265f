#!/usr/bin/env bash
# Runs every test suite: the release build, the sanitizer builds, and whatever
# further suites the build defines. Prints one summary line at the end.
set -u -o pipefail
cd "$(dirname "$0")/.."

jobs=${JOBS:-$(nproc)}
passed=0
failed=0
status=0

# Adds up ctest's "N% tests passed, F tests failed out of T" line.
count() {
  local line total fails
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -1)
  if [ -z "$line" ]; then failed=$((failed + 1)); return; fi
  fails=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
  total=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$line")
  passed=$((passed + total - fails))
  failed=$((failed + fails))
}

run_preset() {
  local preset=$1 log
  log=$(mktemp)
  echo "=== $preset"
  if ! cmake --preset "$preset" >"$log" 2>&1 || ! cmake --build --preset "$preset" -j "$jobs" >>"$log" 2>&1; then
    cat "$log"
    echo "=== $preset: build failed"
    failed=$((failed + 1)); status=1; rm -f "$log"; return
  fi
  ctest --preset "$preset" -j "$jobs" 2>&1 | tee "$log" | grep -vE '^ *(Start|[0-9]+/[0-9]+ Test) ' || true
  grep -qE '100% tests passed' "$log" || status=1
  count "$log"
  rm -f "$log"
}

for preset in ${PRESETS:-release debug tsan}; do
  run_preset "$preset"
done

# Further suites (cross builds, fuzzers, stress runs): each script prints a
# ctest summary or a line "N passed, N failed" and exits non-zero on failure.
if [ -z "${PRESETS:-}" ]; then
  for suite in tools/suites/*.sh; do
    [ -e "$suite" ] || continue
    log=$(mktemp)
    echo "=== $(basename "$suite" .sh)"
    if ! JOBS=$jobs bash "$suite" 2>&1 | tee "$log"; then status=1; fi
    if grep -qE 'tests passed, [0-9]+ tests? failed out of' "$log"; then
      count "$log"
    elif line=$(grep -E '^([A-Za-z-]+: )?[0-9]+ passed, [0-9]+ failed' "$log" | tail -1); [ -n "$line" ]; then
      passed=$((passed + $(sed -E 's/^([A-Za-z-]+: )?([0-9]+) passed.*/\2/' <<<"$line")))
      failed=$((failed + $(sed -E 's/.* ([0-9]+) failed.*/\1/' <<<"$line")))
    else
      failed=$((failed + 1)); status=1
    fi
    rm -f "$log"
  done
fi

echo "total: $passed passed, $failed failed"
exit $status
