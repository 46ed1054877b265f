#!/usr/bin/env bash
# jalv (console) against a private dummy JACK server that this script starts
# and stops by its process ID: jalv finds the plug-in, lists its presets,
# loads each one by URI (after "presets", which loads their data) and sets
# values by symbol and by index; "controls" shows what the ports then hold.
# Then renders: ecasound plays the signal into jalv's input port and records
# its output port (JACK's float buffers of 256 frames, not in place), for the
# defaults, values given with -c and every preset, each bit for bit against
# quillrender from where the recording starts.
# Usage: jalv.sh LV2_DIR URI LV2_CHECK QUILLRENDER VST3 PRESETS WORK
# shellcheck source=tests/hosts/lv2/common.sh
source "$(dirname "$0")/common.sh"
test_args "$@"
export LV2_PATH=$LV2_HOME HOME=$WORK/home
mkdir -p "$HOME"
export JACK_DEFAULT_SERVER=qf-lv2-$$ JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1

# Without real-time scheduling, so that it also runs where that is not allowed;
# periods of 256 frames, so that a loaded machine seldom misses one.
period=256
jackd -r -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p $period >"$WORK/jackd.log" 2>&1 &
jack=$!
stop_jack() {
  kill "$jack" 2>/dev/null && wait "$jack" 2>/dev/null
  # What the server leaves under its own name (the shared registry stays:
  # other servers may use it).
  rm -f /dev/shm/jack_"$JACK_DEFAULT_SERVER"_* /dev/shm/jack_sem.*_"$JACK_DEFAULT_SERVER"_* 2>/dev/null
}
trap stop_jack EXIT
if timeout 10 jack_wait -w >/dev/null 2>&1; then
  pass
else
  cat "$WORK/jackd.log"
  fail "the dummy JACK server did not start"
  finish lv2-jalv
  exit 1
fi

# jalv NAME: runs jalv with the commands on stdin ($WORK/NAME.in), output to $WORK/NAME.out.
run_jalv() {
  local name=$1
  { sleep 0.3; cat "$WORK/$name.in"; sleep 0.3; } |
    timeout -k 2 30 jalv -n "qf-$name" "$URI" >"$WORK/$name.out" 2>&1
  local rc=$?
  if [ $rc -ne 0 ] || ! grep -q 'Exiting' "$WORK/$name.out"; then
    tail -20 "$WORK/$name.out"
    fail "jalv $name exited with $rc"
  else
    pass
  fi
}

printf 'presets\n' >"$WORK/list.in"
run_jalv list
expect "jalv's block length is $period" grep -q "Block length: $period frames" "$WORK/list.out"
# "presets" prints one line per preset: "URI (label)", the first one after
# the prompt.
labels=()
uris=()
while IFS=$'\t' read -r label _; do
  uri=$(awk -v l="($label)" '{sub(/^(> )+/, ""); u = $1; sub(/^[^ ]+ /, ""); if ($0 == l) print u}' "$WORK/list.out" | head -1)
  if [ -z "$uri" ]; then
    fail "jalv does not list the preset $label"
  else
    pass
    labels+=("$label" "$label")
    uris+=("$uri")
  fi
done < <("$LV2_CHECK" presets)

# One session: the defaults, every preset in turn, then values set by symbol
# and by port index. jalv prints the controls as it starts and as it applies
# a preset; "controls" prints them again, as the ports hold them.
{
  echo controls
  echo presets
  for uri in "${uris[@]}"; do
    echo "preset $uri"
    echo controls
  done
  echo "set cutoff 440"
  echo "set 3 2.5"
  echo "highpass = -0.75"
  echo controls
} >"$WORK/load.in"
run_jalv load
expect "jalv's controls" "$LV2_CHECK" controls "$WORK/load.out" defaults defaults "${labels[@]}" "+cutoff=440,q=2.5,highpass=-0.75"

# render NAME [PRESET_URI] [-c SYMBOL=VALUE ...]: jalv with the preset loaded
# (or the values given), the signal played through it, $WORK/NAME.wav recorded.
render() {
  local name=$1 preset=${2:-} client=qf-r-$1
  shift 2
  rm -f "$WORK/$name.done"
  {
    sleep 0.3
    [ -n "$preset" ] && printf 'presets\npreset %s\n' "$preset"
    # Input open until the recording is done: at its end jalv exits.
    for _ in $(seq 400); do
      [ -e "$WORK/$name.done" ] && break
      sleep 0.05
    done
  } | timeout -k 2 20 jalv -n "$client" "$@" "$URI" >"$WORK/$name.jalv" 2>&1 &
  local player=$!
  for _ in $(seq 50); do
    timeout -k 1 2 jack_lsp 2>/dev/null | grep -qx "$client:out" && break
    sleep 0.1
  done
  sleep 0.3
  if ! timeout -k 2 20 ecasound -q -f:f32_le,1,48000 -a:play -i "$WORK/signal.wav" -o "jack,$client:in" \
         -a:rec -f:f32_le,1,48000 -i "jack,$client:out" -o "$WORK/$name.wav" -t:0.3 </dev/null >"$WORK/$name.eca" 2>&1; then
    cat "$WORK/$name.eca"
    fail "ecasound could not play through jalv ($name)"
  fi
  touch "$WORK/$name.done"
  wait "$player" 2>/dev/null
}

# 9600 frames, quiet (ecasound clips to [-1, 1]).
"$LV2_CHECK" signal "$WORK/signal.wav" 9600 12345 0.0625 || exit 1

# rendered NAME WHAT REFERENCE_OPTIONS -- RENDER_ARGUMENTS: one render and its
# comparison, again while the server reports missed cycles during it.
rendered() {
  local name=$1 what=$2 options=() try xruns
  shift 2
  while [ "$1" != -- ]; do options+=("$1"); shift; done
  shift
  reference "$WORK/$name-ref.wav" $period "${options[@]}"
  for try in 1 2 3; do
    xruns=$(grep -c XRun "$WORK/jackd.log")
    render "$name" "$@"
    if "$LV2_CHECK" recorded "$WORK/$name.wav" "$WORK/$name-ref.wav" "$what" >"$WORK/$name.check"; then
      cat "$WORK/$name.check"
      pass
      return
    fi
    if [ "$(grep -c XRun "$WORK/jackd.log")" -eq "$xruns" ]; then break; fi
    echo "$what: the server missed a cycle (try $try)"
  done
  cat "$WORK/$name.check"
  fail "$what"
}

rendered defaults "defaults" -- ""
rendered given "values given" --cutoff 20000 --q 10 --input 0 --highpass 1 -- "" -c cutoff=20000 -c q=10 -c input=0 -c highpass=1
# One at a time: JACK clients coming and going together can stall each other.
for ((j = 0; j < ${#uris[@]}; ++j)); do
  label=${labels[$((2 * j))]}
  rendered "preset-$j" "$label" --preset "$(preset_file "$label")" -- "${uris[$j]}"
done

finish lv2-jalv
