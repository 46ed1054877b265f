#!/usr/bin/env bash
# Redraws the pictures that README.md and docs/ show, docs/images/*, from the
# release build: the factory presets' magnitude responses and the response of
# the demo's lowpass, each as SVG and as PNG (rsvg-convert), and the LV2
# edition in jalv's generic controls (tools/pictures-lv2.sh). Run it after a
# change that moves a plot and commit what it writes; a test of every native
# preset compares the committed SVGs with what the build draws.
#   tools/pictures.sh                                    build, then draw into docs/images
#   tools/pictures.sh --draw QUILLRENDER BUNDLE OUTDIR   draw the SVGs only (the test's way)
# Needs the packages of tools/packages/demo.txt (and for the screenshot
# hosts.txt and pictures.txt).
set -euo pipefail
cd "$(dirname "$0")/.."

# draw QUILLRENDER BUNDLE OUTDIR: the pictures' SVGs, the one list of them.
draw() {
  local render=("$1" --plugin "$2") out=$3
  mkdir -p "$out"
  "${render[@]}" --factory-presets "$out/presets.svg"
  "${render[@]}" --cutoff 800 --q 1 --input 0 --lowpass 1 --response "$out/response.svg"
}

if [ "${1:-}" = --draw ]; then
  [ $# -eq 4 ] || { echo "usage: tools/pictures.sh --draw QUILLRENDER BUNDLE OUTDIR" >&2; exit 1; }
  draw "$2" "$3" "$4"
  exit 0
fi

source tools/lib.sh
command -v rsvg-convert >/dev/null 2>&1 ||
  { echo "pictures: rsvg-convert is missing (package librsvg2-bin, tools/packages/demo.txt)" >&2; exit 1; }
build_preset release quillfilter quillrender || exit 1
out=docs/images
draw build/release/bin/quillrender build/release/quillfilter.vst3 "$out"
# --factory-presets draws its PNG itself when rsvg-convert is there.
rsvg-convert "$out/response.svg" -o "$out/response.png"
echo "pictures: wrote $out/presets.svg, presets.png, response.svg, response.png"
# The LV2 edition in a host's generic controls (a screenshot, not drawn).
bash tools/pictures-lv2.sh "$out/jalv-controls.png"
