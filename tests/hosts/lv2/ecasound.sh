#!/usr/bin/env bash
# ecasound runs the plug-in in place, in blocks of -b frames (the last one
# short), float end to end with -f:f32_le,1,48000; its -elv2 values go to
# the control ports in index order, values left out are 0, and nothing is
# clamped by the host (but the output is, to [-1, 1]). Each render bit for bit against quillrender at the
# same block size.
# Usage: ecasound.sh LV2_DIR URI LV2_CHECK QUILLRENDER VST3 PRESETS WORK
# shellcheck source=tests/hosts/lv2/common.sh
source "$(dirname "$0")/common.sh"
test_args "$@"
export LV2_PATH=$LV2_HOME HOME=$WORK/home
mkdir -p "$HOME"
# 9000 frames: not a whole number of either block size. ecasound clips its
# float output to [-1, 1]; a quiet signal keeps every setting below that.
"$LV2_CHECK" signal "$WORK/signal.wav" 9000 12345 0.0625 || exit 1

# name | -elv2 values after the URI | the plain values quillrender is given
cases=(
  "the defaults given|1000,0.5,1,0,0,0|"
  "all six given|20000,10,0,0,0,1|--cutoff 20000 --q 10 --input 0 --highpass 1"
  "a preset's values|1000,2,1,0,-0.5,0|preset:Notch 1 kHz"
  "values left out are 0|0,0,0,1|--cutoff 20 --q 0.5 --input 0 --lowpass 1"
  "none given: silence||--cutoff 20 --q 0.5 --input 0"
  "above the ranges|99999,50,5,-5|--cutoff 20000 --q 10 --input 1 --lowpass -1"
)
for block in 64 512; do
  for c in "${cases[@]}"; do
    IFS='|' read -r name values plain <<<"$c"
    file=${name//[^a-z0-9]/-}-$block
    if "${wrapper[@]}" ecasound -q -b:$block -f:f32_le,1,48000 -i "$WORK/signal.wav" -o "$WORK/$file.wav" \
         "-elv2:$URI${values:+,$values}" </dev/null >"$WORK/$file.log" 2>&1; then
      pass
    else
      cat "$WORK/$file.log"
      fail "ecasound $name, blocks of $block"
    fi
    if [ "${plain#preset:}" != "$plain" ]; then
      reference "$WORK/$file-ref.wav" "$block" --preset "$(preset_file "${plain#preset:}")"
    else
      # shellcheck disable=SC2086 # the option list is words
      reference "$WORK/$file-ref.wav" "$block" $plain
    fi
    same "$WORK/$file.wav" "$WORK/$file-ref.wav" "$name, blocks of $block"
  done
done

finish lv2-ecasound
