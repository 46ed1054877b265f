#!/usr/bin/env bash
# jalv (console) against a private dummy JACK server that this script starts
# and stops by its process ID: jalv finds the plug-in, lists its presets,
# loads each one by URI (after "presets", which loads their data) and sets
# values by symbol and by index; "controls" shows what the ports then hold.
# Usage: jalv.sh LV2_DIR URI LV2_CHECK QUILLRENDER VST3 PRESETS WORK
# shellcheck source=tests/hosts/lv2/common.sh
source "$(dirname "$0")/common.sh"
test_args "$@"
export LV2_PATH=$LV2_HOME HOME=$WORK/home
mkdir -p "$HOME"
export JACK_DEFAULT_SERVER=qf-lv2-$$ JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1

# Without real-time scheduling, so that it also runs where that is not allowed.
jackd -r -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 64 >"$WORK/jackd.log" 2>&1 &
jack=$!
stop_jack() {
  kill "$jack" 2>/dev/null && wait "$jack" 2>/dev/null
  # What the server leaves under its own name (the shared registry stays:
  # other servers may use it).
  rm -rf "/dev/shm/jack-$(id -u)/$JACK_DEFAULT_SERVER" /dev/shm/jack_"$JACK_DEFAULT_SERVER"_* 2>/dev/null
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
    timeout 30 jalv -n "qf-$name" "$URI" >"$WORK/$name.out" 2>&1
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
expect "jalv's block length is 64" grep -q 'Block length: 64 frames' "$WORK/list.out"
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

finish lv2-jalv
