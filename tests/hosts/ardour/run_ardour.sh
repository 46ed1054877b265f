#!/usr/bin/env bash
# Ardour 7 as a headless VST 3 host: index the bundle with Ardour's scanner,
# build a session around the plug-in, render, save, reopen with only the
# plug-in's own state and render again. Every step runs under a timeout with
# private HOME and XDG folders, the dummy audio backend and no display.
# Then the factory presets where Ardour looks for them, each loaded, and a
# preset Ardour saves read back in quillrender.
# Usage: run_ardour.sh BUNDLE WORK_DIR SCRIPTS_DIR RENDER_CHECK PRESETS_DIR QUILLRENDER
set -u -o pipefail
bundle=$(realpath "$1")
work=$(realpath -m "$2")
scripts=$(realpath "$3")
check=$4
presets=$(realpath "$5")
quillrender=$6
samples=24000   # half a second at the session's 48000 Hz
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
now() { date +%s%N; }
took() { local ms=$(( ($(now) - $2) / 1000000 )); printf '%s: %d.%03d s\n' "$1" $((ms / 1000)) $((ms % 1000)); }

rm -rf "$work"
mkdir -p "$work"/{home,config/ardour7/scripts,cache,vst3}
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
unset DISPLAY VST3_PATH
cp "$scripts"/qf_player.lua "$scripts"/qf_recorder.lua "$work/config/ardour7/scripts/"

# A private VST 3 folder. Ardour trusts its scan cache only when it is newer
# than the module, in whole seconds: date the copy back.
cp -r "$bundle" "$work/vst3/quillfilter.vst3"
so=$work/vst3/quillfilter.vst3/Contents/x86_64-linux/quillfilter.so
touch -d "@$(( $(date +%s) - 10 ))" "$so"

# The scanner's exit status says nothing; its cache file does.
t=$(now)
LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 30 /usr/lib/ardour7/ardour-vst3-scanner -f -q \
  "$work/vst3/quillfilter.vst3" </dev/null >"$work/scan.log" 2>&1
took "scan" "$t"
cache=$XDG_CACHE_HOME/ardour7/vst/$(printf '%s' "$so" | sha1sum | cut -c1-40).v3i
if [ ! -f "$cache" ]; then
  cat "$work/scan.log"
  fail "no scan cache $cache"
  exit 1
fi
for attr in 'uid="178C272195E6EEA8716FBEB299CBB687"' 'name="Fernstride 2nd-order IIR filter example"' \
            'vendor="Quenmark"' 'category="Fx|Filter"' 'version="1.3.0.1"' 'n_inputs="1"' 'n_outputs="1"' \
            'n_aux_inputs="0"' 'n_aux_outputs="0"' 'n_midi_inputs="0"' 'n_midi_outputs="0"'; do
  grep -q "<VST3Info [^>]*$attr" "$cache" || fail "scan cache lacks $attr"
done

"$check" signal "$work/input.f32" "$samples" || exit 1

# One luasession run: no stdin, a timeout, and the script's own verdict.
session() {
  local mode=$1 log=$work/$1.log t
  t=$(now)
  timeout 90 ardour7-lua "$scripts/session.lua" "$mode" "$work/vst3" "$work/session" "$work" \
    </dev/null >"$log" 2>&1
  local rc=$?
  took "$mode" "$t"
  grep -E '^FAIL' "$log"
  grep -E '^value ' "$log" | sort | sed 's/^/  /'
  if [ $rc -ne 0 ] || ! grep -q '^session script done' "$log"; then
    tail -20 "$log"
    fail "luasession $mode exited with $rc"
  fi
  grep -q '^FAIL' "$log" && failures=$((failures + 1))
  return 0
}

session create
"$check" highpass "$work/render-create.f32" "$samples" || failures=$((failures + 1))

# Keep only the plug-in's own state: drop Ardour's copies of the values (the
# plug-in's Port nodes and the values of its Controllables), then reopen.
ardour_file=$work/session/qfhost.ardour
if [ ! -f "$ardour_file" ]; then
  fail "session file not saved"
  exit 1
fi
cp "$ardour_file" "$work/saved.ardour"
strip_copies() {
  sed -e '/<Port id="[0-9]*" value="[^"]*"\/>/d' \
      -e '/<Controllable [^>]*parameter="[0-9]*"/s/ value="[^"]*"//' "$1"
}
strip_copies "$work/saved.ardour" >"$ardour_file"
grep -q '<Port id=' "$ardour_file" && fail "Port copies still in the session"
# The two instances' own state, in processor order.
sed -n 's:.*<chunk>\(.*\)</chunk>.*:\1:p' "$ardour_file" >"$work/chunks.b64"
n=0
for expected in highpass mid; do
  n=$((n + 1))
  sed -n "${n}p" "$work/chunks.b64" >"$work/chunk-$n.b64"
  "$check" chunk "$work/chunk-$n.b64" 178C272195E6EEA8716FBEB299CBB687 "$expected" || failures=$((failures + 1))
done
session reopen
"$check" same "$work/render-create.f32" "$work/render-reopen.f32" || failures=$((failures + 1))

# Negative control: without the chunk as well, the values are the defaults.
strip_copies "$work/saved.ardour" | sed -e '/<chunk>/d' >"$ardour_file"
session reopen-defaults

# The factory presets in the user folder of the private HOME, where Ardour
# looks (beside /usr/share/vst3/presets and /usr/local/share/vst3/presets).
folder="Quenmark/Fernstride 2nd-order IIR filter example"
mkdir -p "$HOME/.vst3/presets"
cp -r "$presets/." "$HOME/.vst3/presets/"
"$check" presets "$work/presets.tsv" || failures=$((failures + 1))
session presets
grep -E '^(loaded|saved) ' "$work/presets.log" | sed 's/^/  /'
# Ardour's own save reads back in quillrender, holding what the factory preset held.
saved="$HOME/.vst3/presets/$folder/Saved by Ardour.vstpreset"
if [ ! -f "$saved" ]; then
  fail "Ardour saved no preset at $saved"
else
  "$quillrender" --plugin "$bundle" --preset "$saved" --save-preset "$work/ardour.state" >/dev/null &&
    "$quillrender" --plugin "$bundle" --preset "$presets/$folder/Notch 1 kHz.vstpreset" \
      --save-preset "$work/notch.state" >/dev/null ||
    fail "quillrender refused the preset Ardour saved"
  cmp -s "$work/ardour.state" "$work/notch.state" || fail "Ardour's preset does not hold the notch's state"
fi

echo "ardour host: $failures failed checks"
[ $failures -eq 0 ]
