#!/usr/bin/env bash
# Takes the picture of the LV2 edition in a host's generic controls,
# docs/images/jalv-controls.png: jalv.gtk3 on a private dummy JACK server,
# in a virtual X display (Xvfb, no window manager), the screen dumped with
# xwd and cropped to jalv's window. Everything runs under a temporary HOME
# and is stopped by its process ID. Run it after a change to the ports'
# names, ranges or defaults and commit what it writes.
#   tools/pictures-lv2.sh [OUT.png]     build, then take the picture (default docs/images/jalv-controls.png)
# Needs the packages of tools/packages/demo.txt, hosts.txt and pictures.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs/images/jalv-controls.png}")

if [ "${QF_PICTURE_INSIDE:-}" != 1 ]; then
  for tool in xvfb-run xwd convert jalv.gtk3 jackd; do
    command -v "$tool" >/dev/null 2>&1 ||
      { echo "pictures-lv2: $tool is missing (tools/packages/hosts.txt and pictures.txt)" >&2; exit 1; }
  done
  source tools/lib.sh
  build_preset release qf_lv2_bundle || exit 1
  # The display: 24-bit colour, larger than jalv's window.
  QF_PICTURE_INSIDE=1 exec xvfb-run -a -s "-screen 0 900x600x24" bash "$0" "$out"
fi

uri=$(sed -n 's/^set(QF_LV2_URI:STRING=\(.*\))$/\1/p; s/^QF_LV2_URI:STRING=\(.*\)$/\1/p' build/release/CMakeCache.txt)
tmp=$(mktemp -d)
jack='' jalv=''
cleanup() {
  [ -n "$jalv" ] && kill "$jalv" 2>/dev/null && wait "$jalv" 2>/dev/null
  [ -n "$jack" ] && kill "$jack" 2>/dev/null && wait "$jack" 2>/dev/null
  rm -rf "$tmp" "/dev/shm/jack-$(id -u)/$JACK_DEFAULT_SERVER"
}
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/config XDG_CACHE_HOME=$tmp/cache
export JACK_DEFAULT_SERVER=qf-picture-$$ JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1
trap cleanup EXIT
mkdir -p "$HOME" "$tmp/lv2"
ln -s "$PWD/build/release/quillfilter.lv2" "$tmp/lv2/quillfilter.lv2"

jackd -r -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$tmp/jackd.log" 2>&1 &
jack=$!
timeout 10 jack_wait -w >/dev/null 2>&1 || { cat "$tmp/jackd.log"; exit 1; }
LV2_PATH=$tmp/lv2 jalv.gtk3 -n quillfilter "$uri" >"$tmp/jalv.log" 2>&1 &
jalv=$!
# Until jalv's window is mapped and drawn.
for _ in $(seq 50); do
  xwininfo -root -tree 2>/dev/null | grep -q '"Fernstride' && break
  sleep 0.2
done
sleep 1.5
xwd -root -silent >"$tmp/screen.xwd"
# The window sits at the top left on a black screen: trim the black away.
mkdir -p "$(dirname "$out")"
convert "$tmp/screen.xwd" -trim +repage -strip "$out"
echo "pictures-lv2: wrote $out ($(identify -format '%wx%h' "$out"))"
