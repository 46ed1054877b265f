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

# The run's own report is shown whatever its outcome.
run() {
  local preset=$1 time=$2
  check "stress build ($preset)" build_preset "$preset" quillfilter_stress || return
  echo "stress ($preset, ${time} s):"
  if TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}" "build/$preset/tools/stress/quillfilter_stress" "$time"; then
    pass "stress run ($preset)"
  else
    fail "stress run ($preset)"
  fi
}

run release "$seconds"
if [ "$tsan_seconds" != 0 ]; then run tsan "$tsan_seconds"; else skip stress "the ThreadSanitizer run (STRESS_TSAN_SECONDS=0)"; fi
suite_summary stress
