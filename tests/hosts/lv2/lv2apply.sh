#!/usr/bin/env bash
# lilv's lv2apply runs the plug-in one frame per run(), on separate buffers,
# with the ports' defaults for values it is not given and every value passed
# as it is (no clamp): each render bit for bit against quillrender at blocks
# of one frame. Cases: the defaults, every factory preset's values, values
# out of range (clamped by the plug-in), NaN (ignored: the default stays)
# and infinities.
# Usage: lv2apply.sh LV2_DIR URI LV2_CHECK QUILLRENDER VST3 PRESETS WORK
# shellcheck source=tests/hosts/lv2/common.sh
source "$(dirname "$0")/common.sh"
test_args "$@"
export LV2_PATH=$LV2_HOME
"$LV2_CHECK" signal "$WORK/signal.wav" 4800 || exit 1
symbols=(cutoff q input lowpass bandpass highpass)

# apply NAME [-c SYMBOL VALUE ...]: one render into $WORK/NAME.wav.
apply() {
  local name=$1
  shift
  "${wrapper[@]}" lv2apply -i "$WORK/signal.wav" -o "$WORK/$name.wav" "$@" "$URI" >"$WORK/$name.log" 2>&1 ||
    { cat "$WORK/$name.log"; fail "lv2apply $name exited with $?"; }
}

apply defaults
reference "$WORK/defaults-ref.wav" 1
same "$WORK/defaults.wav" "$WORK/defaults-ref.wav" "defaults"

n=0
while IFS=$'\t' read -r label values; do
  n=$((n + 1))
  read -r -a v <<<"$values"
  args=()
  for k in 0 1 2 3 4 5; do args+=(-c "${symbols[$k]}" "${v[$k]}"); done
  apply "preset-$n" "${args[@]}"
  reference "$WORK/preset-$n-ref.wav" 1 --preset "$(preset_file "$label")"
  same "$WORK/preset-$n.wav" "$WORK/preset-$n-ref.wav" "$label"
done < <("$LV2_CHECK" presets)
expect "12 presets compared" test $n -eq 12

# name | lv2apply values | the plain values quillrender is given
cases=(
  "above the ranges|-c cutoff 99999 -c q 50 -c input 0 -c highpass 7|--cutoff 20000 --q 10 --input 0 --highpass 1"
  "below the ranges|-c cutoff -5 -c q 0 -c input -3 -c lowpass -2|--cutoff 20 --q 0.5 --input -1 --lowpass -1"
  "NaN ignored|-c cutoff nan -c q nan -c lowpass 0.5|--lowpass 0.5"
  "infinities|-c cutoff inf -c q -inf -c input -inf -c bandpass inf|--cutoff 20000 --q 0.5 --input -1 --bandpass 1"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name given plain <<<"$c"
  file=${name//[^a-zA-Z0-9]/-}
  # shellcheck disable=SC2086 # the option lists are words
  apply "$file" $given
  # shellcheck disable=SC2086
  reference "$WORK/$file-ref.wav" 1 $plain
  same "$WORK/$file.wav" "$WORK/$file-ref.wav" "$name"
done

finish lv2-lv2apply
