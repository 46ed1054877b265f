#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each fuzz target for a bounded time,
# starting from its stored inputs in tests/fuzz/corpus/<name>; the targets
# run side by side.
#   FUZZ_SECONDS   time per target (default 30)
#   FUZZ_TARGETS   which targets (default: state text process sequence preset lv2)
#   FUZZ_FORKS     parallel fuzzing processes per target (default 1)
# New inputs go to build/fuzz/corpus/<name>, crashes to build/fuzz/crashes/<name>.
# Ends with "fuzz: N passed, N failed".
set -u -o pipefail
cd "$(dirname "$0")/../.."
source tools/lib.sh

seconds=${FUZZ_SECONDS:-30}
targets=${FUZZ_TARGETS:-state text process sequence preset lv2}
forks=${FUZZ_FORKS:-1}

if ! check "fuzz build" build_preset fuzz; then
  suite_summary fuzz
  exit
fi

# Streams may claim lengths no allocator can give: the module must see the
# allocation fail, not the sanitizer stop the run.
export ASAN_OPTIONS="allocator_may_return_null=1:detect_leaks=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
[ -x /usr/lib/llvm-14/bin/llvm-symbolizer ] && export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer

# fuzz_one NAME: one target for its time, its log in build/fuzz/fuzz-NAME.log.
fuzz_one() {
  local name=$1 fork=()
  mkdir -p "build/fuzz/corpus/$name" "build/fuzz/crashes/$name"
  [ "$forks" -gt 1 ] && fork=(-fork="$forks" -ignore_crashes=0)
  build/fuzz/tests/fuzz/fuzz_"$name" "${fork[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
    -malloc_limit_mb=3072 -print_final_stats=1 -artifact_prefix="build/fuzz/crashes/$name/" \
    "build/fuzz/corpus/$name" "tests/fuzz/corpus/$name" >"build/fuzz/fuzz-$name.log" 2>&1
  echo $? >"build/fuzz/fuzz-$name.rc"
}

# All targets at once: the run takes one target's time, however many there are.
for name in $targets; do
  fuzz_one "$name" &
done
wait

for name in $targets; do
  out=build/fuzz/fuzz-$name.log
  crashes=build/fuzz/crashes/$name
  rc=$(cat "build/fuzz/fuzz-$name.rc" 2>/dev/null || echo 1)
  execs=$(grep -E '^stat::number_of_executed_units' "$out" | awk '{s += $2} END {print s + 0}')
  rate=$(grep -E '^stat::average_exec_per_sec' "$out" | awk '{s += $2} END {print s + 0}')
  if [ -z "$execs" ] || [ "$execs" = 0 ]; then
    execs=$(grep -oE '^#[0-9]+' "$out" | tail -1 | tr -d '#')
  fi
  if [ "$rc" -eq 0 ]; then
    pass "fuzz $name: ${execs:-?} executions, ${rate:-?} per second, ${seconds} s"
  else
    fail "fuzz $name" "exit $rc, ${execs:-?} executions; log $out, inputs in $crashes"
    grep -E 'check failed|ERROR:|SUMMARY:|runtime error' "$out" | head -5
  fi
done
suite_summary fuzz
