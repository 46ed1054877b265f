#!/usr/bin/env bash
# Mutation check of the code where a fault would lose a value rather than
# crash: the hand-over between the audio thread and the state thread, the
# lock, the state's read and write, the choice of a queue's point, the NaN
# rules, the controller's reading of the component's state and the LV2
# edition's control update. Each mutant
# below is one small change; it is applied to a copy of the sources in
# build/mutants/src (the working tree is never written), the copy's one
# configured build folder rebuilds what the change touches, and the tests that
# can see it run. A mutant that no test notices fails the run by name. One that
# is listed as equivalent must survive, and its reason says why.
#   MUTANTS       names of the mutants to run (default: all)
#   MUTANTS_FULL  1: run all the tests that can see a mutant, not only up to
#                 the first that catches it, to list every test that does
# Ends with "mutants: N passed, N failed" (passed: a mutant caught, or an
# equivalent one that survived).
set -u -o pipefail
cd "$(dirname "$0")/../.."
source tools/lib.sh

root=$PWD
work=$root/build/mutants
src=$work/src
bld=$work/build
mutated=""  # the copy's file that holds a mutant right now

# The copy is put back however the run ends; the working tree is never touched.
restore() {
  if [ -n "$mutated" ]; then
    # A fresh modification time, so that the next build compiles it again.
    cp "$root/$mutated" "$src/$mutated"
    mutated=""
  fi
}
trap 'restore' EXIT
trap 'restore; echo "mutants: interrupted"; exit 130' INT TERM

# The tests that can see each part.
handover='^Handover\.'
component='^(Handover|Component[A-Za-z]*)\.'
controller='^(Controller[A-Za-z]*|ComponentToController)\.'
state='^(Handover|Component[A-Za-z]*|Controller[A-Za-z]*|State[A-Za-z]*)\.'
lv2='^Lv2(Run|AgainstVst3|Reference|Instantiate)\.'

# mutant NAME FILE TESTS OLD NEW [EQUIVALENT-REASON]: one row of the table.
# OLD must occur exactly once in FILE.
names=() files=() tests=() olds=() news=() reasons=()
mutant() {
  names+=("$1") files+=("$2") tests+=("$3") olds+=("$4") news+=("$5") reasons+=("${6:-}")
}

# The hand-over (processor/params.cpp).
mutant handover-no-copy processor/params.cpp "$handover" \
  'p->paramValuesShared[k] = p->paramValues[k];' ';'
mutant handover-copy-is-continue processor/params.cpp "$handover" \
  'p->paramValuesShared[k] = p->paramValues[k];' 'continue;'
mutant handover-load-not-adopted processor/params.cpp "$component" \
  'p->paramValues[k] = p->paramValuesShared[k];' ';'
mutant handover-compare-inverted processor/params.cpp "$component" \
  'p->paramValues[k] == p->paramValuesShared[k]' 'p->paramValues[k] != p->paramValuesShared[k]'
mutant handover-when-synced processor/params.cpp "$component" \
  'if (!p->synced) {' 'if (p->synced) {'
mutant handover-keeps-loaded processor/params.cpp "$component" \
  $'p->synced = 1;\n  p->stateLoaded = 0;' 'p->synced = 1;'
mutant handover-keeps-unsynced processor/params.cpp "$component" \
  $'p->synced = 1;\n  p->stateLoaded = 0;' 'p->stateLoaded = 0;' \
  "synced only spares the comparison: left at 0, every locked call compares two arrays that already agree (no NaN reaches either) and passes nothing on"
mutant handover-first-only processor/params.cpp "$component" \
  $'    for (int k = 0; k < kParameterCount; ++k) {\n      if (p->stateLoaded)' \
  $'    for (int k = 0; k < 1; ++k) {\n      if (p->stateLoaded)'
mutant handover-never-runs processor/params.cpp "$component" \
  'if (locked) handOver(p);' 'if (false) handOver(p);'
mutant change-stored-without-lock processor/params.cpp "$component" \
  $'    if (locked) {\n      p->paramValuesShared[at] = f;' $'    if (true) {\n      p->paramValuesShared[at] = f;'
mutant change-not-shared processor/params.cpp "$component" \
  $'      p->paramValuesShared[at] = f;\n' ''
mutant change-compared-with-shared processor/params.cpp "$component" \
  'if (v == static_cast<double>(p->paramValues[at])) continue;' \
  'if (v == static_cast<double>(p->paramValuesShared[at])) continue;'

# The queue's point (processor/params.cpp).
mutant point-after-takes-offset-0 processor/params.cpp "$component" \
  'return before ? offset == 0 : offset > 0;' 'return before ? offset == 0 : offset >= 0;'
mutant point-before-takes-negative processor/params.cpp "$component" \
  'return before ? offset == 0 : offset > 0;' 'return before ? offset <= 0 : offset > 0;'
mutant point-before-takes-last processor/params.cpp "$component" \
  'before ? 0 : count - 1' 'count - 1'
mutant point-after-takes-first processor/params.cpp "$component" \
  'before ? 0 : count - 1' 'before ? 0 : 0'

# NaN rules.
mutant nan-change-kept processor/params.cpp "$component" \
  'if (std::isnan(v)) continue;' ''
mutant nan-state-accepted params/state.cpp "$state" \
  'if (std::isnan(values[k])) return true;' 'if (std::isnan(values[k]) && false) return true;'

# The lock (processor/lock.h, processor/lock.cpp).
mutant lock-try-always-succeeds processor/lock.h "$component" \
  '__ATOMIC_SEQ_CST) == 0; }' '__ATOMIC_SEQ_CST) != 2; }'
mutant lock-take-does-not-wait processor/lock.cpp "$component" \
  'while (!stateLockTry(lock)) stateLockYield();' 'stateLockTry(lock);'

# Saving and loading (processor/state.cpp, params/state.cpp).
mutant save-keeps-synced processor/state.cpp "$handover" \
  $'  p->synced = 0;\n  stateLockRelease(p->stateLock);\n\n  int32 written' \
  $'  stateLockRelease(p->stateLock);\n\n  int32 written'
mutant load-keeps-synced processor/state.cpp "$component" \
  $'  p->synced = 0;\n  // By parameter position' '  // By parameter position'
mutant load-not-marked processor/state.cpp "$component" \
  'p->stateLoaded = 1;' ''
mutant load-not-adjusted processor/state.cpp "$component" \
  'static_cast<float>(parameterAdjust(parameterInData[k], values[k]))' 'values[k]'
mutant load-length-at-least processor/state.cpp "$component" \
  'if (length != kStateSize) {' 'if (length < kStateSize) {' \
  "stateRead is given the state's size as its limit and fails every longer stream before this check; the check still refuses the shorter ones (load-length-at-most)"
mutant load-length-at-most processor/state.cpp "$component" \
  'if (length != kStateSize) {' 'if (length > kStateSize) {'
mutant save-short-write-ok processor/state.cpp "$component" \
  'return written == kStateSize ? kResultOk : kResultFalse;' 'return kResultOk;'
mutant state-bytes-big-endian params/state.cpp "$state" \
  'bytes[4 * k + b] = static_cast<unsigned char>(bits >> (8 * b));' \
  'bytes[4 * k + b] = static_cast<unsigned char>(bits >> (8 * (3 - b)));'

# The controller's reading of the component's state (controller/values.cpp, params/state.cpp).
mutant controller-short-state controller/values.cpp "$controller" \
  'if (length < kStateSize) return kResultFalse;' 'if (length < 0) return kResultFalse;'
mutant controller-nan-state controller/values.cpp "$controller" \
  $'  if (stateHasNaN(values)) return kResultFalse;\n  controller* self' '  controller* self'
mutant controller-not-adjusted controller/values.cpp "$controller" \
  'parameterAdjust(parameterInData[k], static_cast<double>(values[k]))' 'static_cast<double>(values[k])'
mutant controller-head-from-last-window params/state.cpp "$state" \
  $'    if (offset == 0)\n      for' $'    if (true)\n      for'

# The LV2 edition's control update (lv2/plugin.cpp).
mutant lv2-nan-taken lv2/plugin.cpp "$lv2" \
  'if (std::isnan(v)) return;' ''
mutant lv2-unchanged-resets lv2/plugin.cpp "$lv2" \
  'if (v == static_cast<double>(p->values[at])) return;' ''
mutant lv2-not-clamped lv2/plugin.cpp "$lv2" \
  'parameterAdjust(record, static_cast<double>(control))' 'static_cast<double>(control)'
mutant lv2-first-value-seen lv2/plugin.cpp "$lv2" \
  'for (float& seen : p->seen) seen = std::numeric_limits<float>::quiet_NaN();' 'for (float& seen : p->seen) seen = 0;'
mutant lv2-change-not-kept lv2/plugin.cpp "$lv2" \
  $'  p->values[at] = f;\n' ''
mutant lv2-connected-controls-skipped lv2/plugin.cpp "$lv2" \
  'if (!p->controls[k]) continue;' 'if (p->controls[k]) continue;'
mutant lv2-seen-not-recorded lv2/plugin.cpp "$lv2" \
  $'    p->seen[k] = control;\n' '' \
  "seen only spares the mapping of a value read before: without it every run maps each port again and reaches the same outcome"

# The copy: every file of the working tree that git knows or would add; a file
# that differs is copied afresh, so that a mutant left by an interrupted run is
# rebuilt away.
sync_copy() {
  mkdir -p "$src"
  local f
  while IFS= read -r -d '' f; do
    [ -f "$f" ] || continue
    if ! cmp -s "$f" "$src/$f"; then
      mkdir -p "$src/$(dirname "$f")"
      cp "$f" "$src/$f"
    fi
  done < <(git ls-files -z --cached --others --exclude-standard)
}

targets=(quillfilter module_tests unit_tests handover_tests quillfilter_lv2 qf_lv2_bundle lv2_tests)
stop=(--stop-on-failure)
[ "${MUTANTS_FULL:-0}" = 1 ] && stop=()

build_copy() {
  cmake --build "$bld" -j "$jobs" --target "${targets[@]}" >"$work/build.log" 2>&1
}

start=$SECONDS
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  fail "mutants" "not a git work tree; the copy is made from the files git knows"
  suite_summary mutants
  exit
fi
sync_copy
if ! cmake -S "$src" -B "$bld" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQF_BUILD_BENCH=OFF \
     -DQF_BUILD_HOST_TESTS=OFF >"$work/configure.log" 2>&1 || ! build_copy; then
  cat "$work/configure.log" "$work/build.log" 2>/dev/null | tail -40
  fail "mutants" "the unchanged copy does not build"
  suite_summary mutants
  exit
fi
# The unchanged copy must pass what the mutants are judged by.
if ! ctest --test-dir "$bld" -R "$component|$controller|$state|$lv2" -j "$jobs" --timeout 60 >"$work/baseline.log" 2>&1; then
  grep -E 'Failed|Timeout|\*\*\*' "$work/baseline.log" | head -20
  fail "mutants" "the unchanged copy fails its tests"
  suite_summary mutants
  exit
fi
echo "mutants: copy built and checked in $((SECONDS - start)) s"

for i in "${!names[@]}"; do
  name=${names[$i]} file=${files[$i]} old=${olds[$i]} new=${news[$i]} reason=${reasons[$i]}
  if [ -n "${MUTANTS:-}" ] && [[ " $MUTANTS " != *" $name "* ]]; then continue; fi
  t0=$SECONDS
  content=$(<"$src/$file")
  rest=${content/"$old"/}
  if [[ $content != *"$old"* || $rest == *"$old"* ]]; then
    fail "$name" "the text to change is not in $file exactly once; update the table"
    continue
  fi
  mutated=$file
  printf '%s\n' "${content/"$old"/"$new"}" >"$src/$file"
  log=$work/$name.log
  if ! build_copy; then
    restore
    fail "$name" "the mutant does not build (see $work/build.log); update the table"
    continue
  elif ctest --test-dir "$bld" -R "${tests[$i]}" -j "$jobs" --timeout 60 "${stop[@]}" >"$log" 2>&1; then
    caught=""
  else
    caught=$(sed -nE 's/^[[:space:]]*[0-9]+ - ([^ ]+) \((Failed|Timeout|SEGFAULT|Subprocess aborted|Exception)\).*/\1/p' "$log" |
             sort -u | tr '\n' ' ')
    caught=${caught% }
    [ -n "$caught" ] || caught="ctest (see $log)"
  fi
  restore
  took=$((SECONDS - t0))
  if [ -n "$reason" ]; then
    if [ -z "$caught" ]; then
      pass "$name: equivalent, survives as expected (${took} s): $reason"
    else
      fail "$name" "listed as equivalent, but caught by $caught"
    fi
  elif [ -n "$caught" ]; then
    pass "$name: caught by $caught (${took} s)"
  else
    fail "$name" "no test notices it ($file: '${old%%$'\n'*}' -> '${new%%$'\n'*}')"
  fi
done
# Leave the copy's build in line with the sources again.
build_copy || true

suite_summary mutants
