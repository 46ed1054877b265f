#!/usr/bin/env bash
# Debian 11 (glibc 2.31): the release build's module in a Debian 11 root made
# by debootstrap, loaded by tests/oldlinux/loader.cpp built there with the
# root's own compiler: entry, factory, controller, component and one block of
# audio per setting, compared bit for bit with the reference values.
# The root is kept in build/debian11/root, so later runs skip debootstrap
# (remove build/debian11 to make it again). The mirror is the machine's own:
# DEBIAN_MIRROR, or the first "URIs:" line of its apt sources. Needs root (or
# sudo) for debootstrap and chroot. Ends with "debian11: N passed, N failed".
set -u -o pipefail
cd "$(dirname "$0")/../.."
source tools/lib.sh

work=build/debian11
root=$work/root
stamp=$work/root.made   # debootstrap's arguments once the root is complete
bootstrap=(--variant=minbase --include=g++ bullseye)
passed=0
failed=0
start=$SECONDS

step() {  # NAME OK?
  if [ "$2" -eq 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL: $1"; fi
}
finish() {
  echo "debian11: $((SECONDS - start)) s in all"
  echo "debian11: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
}

mirror() {
  if [ -n "${DEBIAN_MIRROR:-}" ]; then
    echo "$DEBIAN_MIRROR"
  elif [ -f /etc/apt/sources.list.d/debian.sources ]; then
    awk '$1 == "URIs:" {print $2; exit}' /etc/apt/sources.list.d/debian.sources
  elif [ -f /etc/apt/sources.list ]; then
    awk '$1 == "deb" {for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) {print $i; exit}}' /etc/apt/sources.list
  fi
}

# Removes a folder that may hold a half-made root: anything debootstrap left
# mounted below it first, and never crossing into another file system.
remove_root() {
  local dir
  dir=$(realpath -m "$1")
  [ -e "$dir" ] || return 0
  awk -v d="$dir/" 'index($2, d) == 1 {print $2}' /proc/mounts | sort -r |
    while read -r m; do as_root umount "$m"; done
  as_root rm -rf --one-file-system "$dir"
}

# Runs a command inside the root with a plain environment.
in_root() { as_root chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin "$@"; }

if ! can_be_root; then
  echo "debian11: debootstrap and chroot need root or sudo"
  step "root or sudo" 1
  finish
fi
mkdir -p "$work"

# The root, made once.
t=$SECONDS
if [ -x "$root/usr/bin/g++" ] && [ "$(cat "$stamp" 2>/dev/null)" = "${bootstrap[*]}" ]; then
  echo "debian11: Debian 11 root cached in $root"
else
  url=$(mirror)
  if [ -z "$url" ]; then
    echo "debian11: no mirror found (no URIs: line in /etc/apt/sources.list.d/debian.sources); set DEBIAN_MIRROR"
    step "mirror" 1
    finish
  fi
  echo "debian11: making a Debian 11 root from $url (about a minute)..."
  rm -f "$stamp"
  remove_root "$root"
  remove_root "$root.new"
  if as_root debootstrap "${bootstrap[@]}" "$root.new" "$url" >"$work/debootstrap.log" 2>&1 &&
     as_root mv "$root.new" "$root"; then
    echo "${bootstrap[*]}" >"$stamp"
    echo "debian11: root made in $((SECONDS - t)) s"
  else
    tail -15 "$work/debootstrap.log"
    [ -f "$root.new/debootstrap/debootstrap.log" ] && tail -15 "$root.new/debootstrap/debootstrap.log"
    echo "debian11: debootstrap failed; its output is in $work/debootstrap.log"
    step "debootstrap" 1
    finish
  fi
fi
step "Debian 11 root" 0

# This machine's release module and the loader's sources, fresh in the root.
arch_dir=$(uname -m)-linux
build_preset release quillfilter
step "release module build" $?
module=build/release/quillfilter.vst3/Contents/$arch_dir/quillfilter.so
[ -f "$module" ] || finish
as_root rm -rf "$root/qf"
as_root mkdir -p "$root/qf/src/vst3" "$root/qf/src/tests/oldlinux"
as_root cp vst3/*.h "$root/qf/src/vst3/"
as_root cp tests/oldlinux/loader.cpp "$root/qf/src/tests/oldlinux/"
as_root cp -r build/release/quillfilter.vst3 "$root/qf/"

t=$SECONDS
echo "debian11: $(in_root g++ --version | head -1)"
in_root g++ -std=c++20 -O2 -Wall -Wextra -Werror -I/qf/src /qf/src/tests/oldlinux/loader.cpp -o /qf/loader -ldl
step "loader build with the root's compiler" $?
echo "debian11: loader built in $((SECONDS - t)) s"
[ -f "$root/qf/loader" ] || finish

log=$(mktemp)
in_root /qf/loader "/qf/quillfilter.vst3/Contents/$arch_dir/quillfilter.so" 2.31 | tee "$log"
read -r p f < <(summary_counts "$log")
rm -f "$log"
passed=$((passed + p))
failed=$((failed + f))
finish
