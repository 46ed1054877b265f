#!/usr/bin/env bash
# Ardour 7 (ardour7-lua, the dummy backend at 48000 Hz in blocks of 1024, no
# display) as an LV2 host: lilv finds the bundle through LV2_PATH at start
# (no scan, no cache). The session script creates the plug-in by URI, sets
# values, loads every preset by label and renders each, saves; the session
# is reopened and rendered again. Ardour runs the plug-in in place; a render
# starts from rest with the values fixed, so it must equal quillrender's bit
# for bit whatever Ardour's block boundaries.
# Usage: ardour.sh LV2_DIR URI LV2_CHECK QUILLRENDER VST3 PRESETS WORK SCRIPTS_DIR
# shellcheck source=tests/hosts/lv2/common.sh
source "$(dirname "$0")/common.sh"
test_args "$@"
scripts=$(realpath "$8")
here=$(realpath "$(dirname "$0")")
mkdir -p "$WORK"/{home,config/ardour7/scripts,cache}
export HOME=$WORK/home XDG_CONFIG_HOME=$WORK/config XDG_CACHE_HOME=$WORK/cache LV2_PATH=$LV2_HOME
unset VST3_PATH
cp "$scripts"/qf_player.lua "$scripts"/qf_recorder.lua "$WORK/config/ardour7/scripts/"

samples=4800
"$LV2_CHECK" signal "$WORK/signal.wav" $samples || exit 1
# The player reads raw floats: the WAV's samples without its 44-byte header.
tail -c +45 "$WORK/signal.wav" >"$WORK/input.f32"
"$LV2_CHECK" presets >"$WORK/presets.tsv"
"$LV2_CHECK" ports >"$WORK/ports.tsv"

# One luasession run: no stdin, a timeout, and the script's own verdict.
session() {
  local mode=$1 log=$WORK/$1.log t
  t=$(date +%s%N)
  timeout 120 ardour7-lua "$here/ardour_session.lua" "$mode" "$WORK/session" "$WORK" "$URI" \
    </dev/null >"$log" 2>&1
  local rc=$?
  took "$mode" "$t"
  grep -E '^(FAIL|index|loaded)' "$log" | sed 's/^/  /'
  if [ $rc -ne 0 ] || ! grep -q '^session script done' "$log"; then
    tail -20 "$log"
    fail "luasession $mode exited with $rc"
  elif grep -q '^FAIL' "$log"; then
    failed=$((failed + $(grep -c '^FAIL' "$log")))
  else
    pass
  fi
  if grep -E '\[ERROR\]' "$log"; then fail "Ardour reported errors in $mode"; fi
}

session create
reference "$WORK/set-ref.wav" 1024 --cutoff 20000 --q 10 --input 0 --highpass 1
same "$WORK/render-set.f32" "$WORK/set-ref.wav" "values set"
n=0
while IFS=$'\t' read -r label _; do
  n=$((n + 1))
  reference "$WORK/preset-$n-ref.wav" 1024 --preset "$(preset_file "$label")"
  same "$WORK/render-preset-$n.f32" "$WORK/preset-$n-ref.wav" "preset $label"
  [ "$label" = "Notch 1 kHz" ] && notch=$n
done <"$WORK/presets.tsv"

# Saved by symbol, with the preset Ardour loaded last.
saved=$WORK/session/qflv2.ardour
expect "session saved" test -f "$saved"
expect "the plug-in saved by URI" grep -q "<Processor [^>]*type=\"lv2\" unique-id=\"$URI\"" "$saved"
expect "the last preset saved by label" grep -q 'last-preset-label="Notch 1 kHz"' "$saved"
for pv in cutoff=1000 q=2 input=1 lowpass=0 bandpass=-0.5 highpass=0; do
  expect "saved $pv" grep -q "<Port symbol=\"${pv%=*}\" value=\"${pv#*=}\"/>" "$saved"
done

session reopen
same "$WORK/render-reopen.f32" "$WORK/preset-${notch:-0}-ref.wav" "reopened notch"

finish lv2-ardour
