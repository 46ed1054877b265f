#!/usr/bin/env bash
# The aarch64 library in lilv's own tools for arm64 under qemu: Debian's
# lilv-utils and the libraries it needs, fetched for arm64 with apt-get into
# private lists (the machine's own sources) and unpacked with dpkg-deb into
# the build folder, nothing installed. lv2ls and lv2info read the bundle as
# on an arm64 machine; lv2apply runs it one frame per run(), each render bit
# for bit against the reference filter (the coefficients' fixed bits, the
# same on every architecture). Skipped (77) when the packages cannot be had.
# Usage: arm64.sh LV2_DIR URI LV2_CHECK ROOT WORK EMULATOR...
set -u -o pipefail
lv2dir=$(realpath "$1")
uri=$2
check=$3
root=$(realpath -m "$4")
work=$(realpath -m "$5")
shift 5
emulator=("$@")
# shellcheck source=tests/hosts/lv2/common.sh
source "$(dirname "$0")/common.sh"

packages=(lilv-utils liblilv-0-0 libserd-0-0 libsord-0-0 libsratom-0-0 libpcre2-8-0
          libsndfile1 libflac12 libogg0 libvorbis0a libvorbisenc2 libopus0 libmpg123-0 libmp3lame0)
if [ ! -x "$root/usr/bin/lv2apply" ]; then
  apt=(-o "Dir::State::Lists=$root.apt/lists" -o "Dir::Cache=$root.apt/cache" -o "Dir::State::status=/dev/null"
       -o "APT::Architectures::=arm64" -o "APT::Architecture=arm64")
  rm -rf "$root" "$root.apt"
  mkdir -p "$root.apt/lists/partial" "$root.apt/cache/archives/partial" "$root.apt/debs"
  if ! apt-get "${apt[@]}" update >"$root.apt/update.log" 2>&1 ||
     ! (cd "$root.apt/debs" && apt-get "${apt[@]}" download "${packages[@]}") >"$root.apt/download.log" 2>&1; then
    tail -5 "$root.apt/update.log" "$root.apt/download.log"
    echo "arm64: lilv-utils for arm64 could not be fetched; skipped"
    exit 77
  fi
  for deb in "$root.apt/debs"/*.deb; do dpkg-deb -x "$deb" "$root" || exit 1; done
fi

rm -rf "$work"
mkdir -p "$work/lv2"
ln -s "$lv2dir/quillfilter.lv2" "$work/lv2/quillfilter.lv2"
lib=$root/usr/lib/aarch64-linux-gnu
run() { "${emulator[@]}" -E "LD_LIBRARY_PATH=$lib" -E "LV2_PATH=$work/lv2" "$@"; }

run "$root/usr/bin/lv2ls" >"$work/lv2ls.out" 2>"$work/lv2ls.err"
expect "lv2ls lists only $uri" test "$(cat "$work/lv2ls.out")" = "$uri"
run "$root/usr/bin/lv2info" "$uri" >"$work/lv2info.out" 2>"$work/lv2info.err"
if grep -iE 'error|warning' "$work/lv2info.out" "$work/lv2info.err" "$work/lv2ls.err"; then
  fail "lilv has complaints"
else
  pass
fi
expect "lv2info's description" "${emulator[@]}" "$check" lv2info "$work/lv2info.out"

n=4800
"${emulator[@]}" "$check" signal "$work/signal.wav" $n || exit 1
# name | reference setting | lv2apply values
cases=(
  "defaults|defaults|"
  "lowpass|lowpass|-c q 0.707099974 -c input 0 -c lowpass 1"
  "highpass|highpass|-c cutoff 20000 -c q 10 -c input 0 -c highpass 1"
  "highpass clamped|highpass|-c cutoff 99999 -c q 50 -c input 0 -c highpass 7"
  "NaN ignored|defaults|-c cutoff nan -c q nan"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name setting values <<<"$c"
  file=${name//[^a-zA-Z]/-}
  # shellcheck disable=SC2086 # the option list is words
  if run "$root/usr/bin/lv2apply" -i "$work/signal.wav" -o "$work/$file.wav" $values "$uri" >"$work/$file.log" 2>&1; then
    pass
  else
    cat "$work/$file.log"
    fail "lv2apply $name"
  fi
  "${emulator[@]}" "$check" reference "$work/$file-ref.wav" "$setting" $n
  if "${emulator[@]}" "$check" same "$work/$file.wav" "$work/$file-ref.wav" "$name"; then pass; else failed=$((failed + 1)); fi
done

finish lv2-arm64
