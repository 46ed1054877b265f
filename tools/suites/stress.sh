#!/usr/bin/env bash
# Stress run: one component driven from an audio thread and a state thread at
# once (whole saves, loads heard, no change lost: see tools/stress/stress.cpp),
# in the release build (STRESS_SECONDS, default 30) and under
# ThreadSanitizer (STRESS_TSAN_SECONDS, default 10). Ends with "stress: N passed, N failed".
set -u -o pipefail
cd "$(dirname "$0")/../.."
source tools/lib.sh

seconds=${STRESS_SECONDS:-30}
tsan_seconds=${STRESS_TSAN_SECONDS:-10}
passed=0
failed=0

run() {
  local preset=$1 time=$2
  if ! build_preset "$preset" quillfilter_stress; then
    failed=$((failed + 1))
    return
  fi
  echo "stress ($preset, ${time} s):"
  if TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}" "build/$preset/tools/stress/quillfilter_stress" "$time"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
  fi
}

run release "$seconds"
[ "$tsan_seconds" != 0 ] && run tsan "$tsan_seconds"
echo "stress: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
