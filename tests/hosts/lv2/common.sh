# shellcheck shell=bash disable=SC2034 # what it sets is for the sourcing script
# Shared by the LV2 host test scripts (sourced). Each script counts its checks
# and ends with one line "NAME: N passed, N failed". The scripts comparing
# with quillrender take the arguments of test_args, which sets:
#   LV2_DIR      the folder holding quillfilter.lv2 (the build folder)
#   LV2_HOME     a folder of the test's own holding only a link to the bundle:
#                what LV2_PATH names (lilv complains about every other entry
#                of a folder it searches)
#   URI          the plug-in's URI
#   LV2_CHECK    tests/hosts/lv2's helper program (signals, comparisons, facts)
#   QUILLRENDER  the VST 3 reference renderer, VST3 its bundle
#   PRESETS      the folder of the factory .vstpreset files
#   WORK         a scratch folder of the test's own, made afresh
# QF_LV2_HOST_WRAPPER, when set, is a command the host runs under (valgrind).
set -u -o pipefail

passed=0
failed=0
started=$(date +%s%N)

read -r -a wrapper <<<"${QF_LV2_HOST_WRAPPER:-}"

pass() { passed=$((passed + 1)); }
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }
# expect WHAT COMMAND [ARG ...]: one check, passed when the command succeeds.
expect() {
  local what=$1
  shift
  if "$@"; then pass; else fail "$what"; fi
}
took() {
  local ms=$(( ($(date +%s%N) - $2) / 1000000 ))
  printf '%s: %d.%03d s\n' "$1" $((ms / 1000)) $((ms % 1000))
}
# finish NAME: the summary line and the exit status.
finish() {
  took "$1 took" "$started"
  echo "$1: $passed passed, $failed failed"
  [ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
}

# same GOT WANT WHAT: a bit-for-bit comparison of two renders.
same() {
  if "$LV2_CHECK" same "$1" "$2" "$3"; then pass; else failed=$((failed + 1)); fi
}

# reference OUT BLOCK [QUILLRENDER OPTION ...]: the VST 3 plug-in's render of
# $WORK/signal.wav at the given block size.
reference() {
  local out=$1 block=$2
  shift 2
  "$QUILLRENDER" "$WORK/signal.wav" "$out" --plugin "$VST3" --block "$block" "$@" >/dev/null ||
    fail "quillrender $* refused"
}

# preset_file NAME: the factory preset's .vstpreset.
preset_file() { echo "$PRESETS/Quenmark/Fernstride 2nd-order IIR filter example/$1.vstpreset"; }

fresh_work() {
  rm -rf "$WORK"
  mkdir -p "$WORK"
  WORK=$(realpath "$WORK")
}

# test_args LV2_DIR URI LV2_CHECK QUILLRENDER VST3 PRESETS WORK: the arguments
# of the scripts that compare with quillrender; makes WORK afresh with the
# LV2 folder in it.
test_args() {
  LV2_DIR=$(realpath "$1")
  URI=$2
  LV2_CHECK=$3
  QUILLRENDER=$4
  VST3=$(realpath "$5")
  PRESETS=$(realpath "$6")
  WORK=$7
  BUNDLE=$LV2_DIR/quillfilter.lv2
  fresh_work
  LV2_HOME=$WORK/lv2
  mkdir -p "$LV2_HOME"
  ln -s "$BUNDLE" "$LV2_HOME/quillfilter.lv2"
}
unset DISPLAY
