#!/usr/bin/env bash
# Builds the plug-in and its tools (the demo preset: the release build in
# build/release without the tests, which tools/test-all.sh adds) and runs the
# demo: a five-second sine sweep filtered by a lowpass into demo/out.wav, the
# filter's response drawn into demo/response.svg (and demo/response.png when
# rsvg-convert is there) and printed as a table of gains at octave
# frequencies, and the factory presets' responses drawn into demo/presets.svg
# (and demo/presets.png). Missing packages of tools/packages/demo.txt (only
# those) are installed first.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/lib.sh

install_packages tools/packages/demo.txt
echo "Building (demo preset)..."
build_preset demo || { echo "demo: the build failed" >&2; exit 1; }

bin=build/release/bin
mkdir -p demo
"$bin/quillsignal" demo/sweep.wav --kind sweep --seconds 5
"$bin/quillrender" demo/sweep.wav demo/out.wav --cutoff 800 --q 1 --input 0 --lowpass 1 \
  --response demo/response.svg --response -
if command -v rsvg-convert >/dev/null 2>&1; then
  rsvg-convert demo/response.svg -o demo/response.png
  echo "Plot rendered to demo/response.png"
fi
"$bin/quillrender" --factory-presets demo/presets.svg
