#!/usr/bin/env bash
# The LV2 edition against the LV2 filters a Linux user would pick instead, in
# one host: lilv's lv2bench, each plug-in at its own defaults over silence,
# pinned to one processor, at 64 and 512 frames per run() call, the best of
# several runs. The limit loop (engine_bench: the bare recurrence with the
# engine's operations in the engine's order, the least a bit-exact loop can
# take) runs on the same processor in the same rounds. Prints the table as
# Markdown: ns per frame, each ratio to quillfilter and to the limit loop,
# and what each peer computes as its own description (lv2info) says.
# Run by hand, never by the test command; builds the release preset first.
#
#   tools/bench/lv2bench.sh [--cpu N] [--runs N] [--frames N]
#
#   --cpu N     the processor to pin to (default: the last one this shell may use)
#   --runs N    rounds; each figure is the best of them (default 7)
#   --frames N  frames per lv2bench call (default 9600000, 200 s at 48 kHz)
set -u -o pipefail
cd "$(dirname "$0")/../.."
source tools/lib.sh

cpu=""
runs=7
frames=9600000
while [ $# -gt 0 ]; do
  case "$1" in
    --cpu) cpu=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --frames) frames=$2; shift 2 ;;
    *) echo "usage: $0 [--cpu N] [--runs N] [--frames N]" >&2; exit 2 ;;
  esac
done
blocks=(64 512)

for tool in lv2bench lv2info taskset; do
  command -v $tool >/dev/null || { echo "$tool not found: install tools/packages/*.txt (lilv-utils, util-linux)" >&2; exit 1; }
done
release=$PWD/build/release
build_preset release || exit 1
bundle=$release/quillfilter.lv2
uri=$(sed -n 's/^QF_LV2_URI:[A-Z]*=//p' "$release/CMakeCache.txt")
engine_bench=$release/tools/bench/engine_bench
[ -f "$bundle/manifest.ttl" ] && [ -n "$uri" ] || { echo "no LV2 bundle in $bundle" >&2; exit 1; }
[ -x "$engine_bench" ] || { echo "no $engine_bench (the release preset builds it with QF_BUILD_BENCH)" >&2; exit 1; }
# The last processor of this shell's affinity list ("0-14" or "0,2,4").
[ -n "$cpu" ] || cpu=$(taskset -pc $$ | sed 's/.*: //' | tr ',' '\n' | tail -1 | sed 's/.*-//')

# The peers, each with what it computes at lv2bench's values (its defaults), as
# lv2info describes it: name, class, ports and their defaults.
peers=(
  "http://gareus.org/oss/lv2/fil4#mono"
  "http://calf.sourceforge.net/plugins/Filter"
  "http://plugin.org.uk/swh-plugins/butthigh_iir"
  "http://plugin.org.uk/swh-plugins/lowpass_iir"
)
declare -A what=(
  [$uri]="mono; one second-order section with the input, lowpass, bandpass and highpass outputs mixed (at its defaults a pass-through mix; the whole section runs whatever the mix)"
  ["http://gareus.org/oss/lv2/fil4#mono"]="Parametric EQ, mono: at its defaults a low shelf, four parametric sections and a high shelf on (all at 0 dB), its highpass and lowpass off; a peak meter; atom ports for its display"
  ["http://calf.sourceforge.net/plugins/Filter"]="Filter, stereo (both channels run, so each frame is two samples): its default mode \"12dB/oct Lowpass\", a two-pole section per channel; parameter inertia, input and output gains, eight meters"
  ["http://plugin.org.uk/swh-plugins/butthigh_iir"]="Highpass, mono: a Butterworth highpass with a resonance control, two poles"
  ["http://plugin.org.uk/swh-plugins/lowpass_iir"]="Lowpass, mono: \"Stages (2 poles per stage)\", one stage by default: two poles"
)

tmp=$(mktemp -d "${TMPDIR:-/tmp}/quillfilter-lv2bench.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
# A private LV2 path: this build's bundle and each peer's bundle, nothing else,
# so that every lv2bench call loads the same few descriptions.
mkdir -p "$tmp/lv2"
ln -s "$bundle" "$tmp/lv2/quillfilter.lv2"
plugins=("$uri")
declare -A name=()
name[$uri]=quillfilter
for peer in "${peers[@]}"; do
  if ! lv2info "$peer" >"$tmp/info" 2>/dev/null; then
    echo "peer not installed, left out: $peer (tools/packages/bench.txt)" >&2
    continue
  fi
  dir=$(sed -n 's|^[[:space:]]*Bundle:[[:space:]]*file://||p' "$tmp/info" | head -1)
  dir=${dir%/}
  [ -e "$tmp/lv2/$(basename "$dir")" ] || ln -s "$dir" "$tmp/lv2/$(basename "$dir")"
  name[$peer]=$(sed -n 's/^[[:space:]]*Name:[[:space:]]*//p' "$tmp/info" | head -1)
  plugins+=("$peer")
done
export LV2_PATH=$tmp/lv2
LV2_PATH=$tmp/lv2 lv2info "$uri" >/dev/null 2>&1 || { echo "lv2info does not find $uri in $bundle" >&2; exit 1; }

# best KEY VALUE: keeps the smallest value seen for KEY.
declare -A best=()
keep() { if [ -z "${best[$1]:-}" ] || awk -v a="$2" -v b="${best[$1]}" 'BEGIN { exit !(a < b) }'; then best[$1]=$2; fi; }

echo "lv2bench: $runs rounds of ${#plugins[@]} plug-ins at ${blocks[*]} frames, $frames frames each, on CPU $cpu" >&2
for ((r = 1; r <= runs; r++)); do
  for b in "${blocks[@]}"; do
    for p in "${plugins[@]}"; do
      # "BLOCK FRAMES SECONDS URI": wall time of all the run() calls.
      line=$(taskset -c "$cpu" lv2bench -f -b "$b" -n "$frames" "$p" 2>/dev/null | awk -v u="$p" '$4 == u')
      seconds=$(awk '{print $3}' <<<"$line")
      [ -n "$seconds" ] || { echo "lv2bench gave no figure for $p at $b" >&2; continue; }
      keep "$p/$b" "$(awk -v s="$seconds" -v n="$frames" 'BEGIN { printf "%.6f", s * 1e9 / n }')"
    done
  done
  # The limit loop, per sample, on the same processor.
  while read -r b ns; do keep "limit/$b" "$ns"; done < <(
    taskset -c "$cpu" "$engine_bench" --benchmark_filter='^BM_limit_loop/(64|512)$' --benchmark_format=json \
      --benchmark_min_time=0.2 2>/dev/null |
      awk -F'[":/, ]+' '/"name": "BM_limit_loop\// {b = $4} /"per_sample":/ {printf "%s %.6f\n", b, $3 * 1e9}')
  printf '.' >&2
done
echo >&2

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b == "") print "–"; else printf "%.2f", a / b }'; }
ns() { [ -n "$1" ] && printf '%.2f' "$1" || printf '–'; }
# Against quillfilter: ahead where the peer takes longer at both sizes. A peer
# faster than the limit loop waits for fewer dependent operations per sample
# than the engine's fixed order puts on each sample's path.
standing() {
  local p=$1 b ahead=() shorter=yes
  for b in "${blocks[@]}"; do
    [ -n "${best[$p/$b]:-}" ] && [ -n "${best[$uri/$b]:-}" ] || { echo "–"; return; }
    awk -v a="${best[$p/$b]}" -v q="${best[$uri/$b]}" 'BEGIN { exit !(a < q) }' || continue
    ahead+=("$b")
    [ -n "${best[limit/$b]:-}" ] && awk -v a="${best[$p/$b]}" -v l="${best[limit/$b]}" 'BEGIN { exit !(a < l) }' ||
      shorter=no
  done
  local at="${ahead[*]}"
  at=${at// / and }
  if [ ${#ahead[@]} -eq 0 ]; then
    echo "quillfilter ahead"
  elif [ $shorter = yes ]; then
    echo "peer ahead at $at, and there below the limit loop: a shorter recurrence than ours"
  else
    echo "peer ahead at $at, not everywhere below the limit loop"
  fi
}
model=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)
echo "lv2bench ($(dpkg-query -W -f='lilv-utils ${Version}' lilv-utils 2>/dev/null)), $model, CPU $cpu;" \
  "best of $runs rounds, $frames frames per call, 48000 Hz, silence in; ns per frame; × quillfilter above 1:" \
  "quillfilter is faster"
echo
echo "| plug-in | what it computes | 64 | 512 | × quillfilter 64 | × quillfilter 512 | × limit loop 512 | standing |"
echo "|---|---|---:|---:|---:|---:|---:|---|"
for p in "${plugins[@]}"; do
  s="–"
  [ "$p" = "$uri" ] || s=$(standing "$p")
  echo "| ${name[$p]} ($p) | ${what[$p]:-} | $(ns "${best[$p/64]:-}") | $(ns "${best[$p/512]:-}") |" \
    "$(ratio "${best[$p/64]:-}" "${best[$uri/64]:-}") | $(ratio "${best[$p/512]:-}" "${best[$uri/512]:-}") |" \
    "$(ratio "${best[$p/512]:-}" "${best[limit/512]:-}") | $s |"
done
echo "| limit loop (engine_bench) | the engine's recurrence alone, four dependent operations per sample, no host call |" \
  "$(ns "${best[limit/64]:-}") | $(ns "${best[limit/512]:-}") | $(ratio "${best[limit/64]:-}" "${best[$uri/64]:-}") |" \
  "$(ratio "${best[limit/512]:-}" "${best[$uri/512]:-}") | 1.00 | – |"
