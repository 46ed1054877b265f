#!/usr/bin/env bash
# Debian 11 (glibc 2.31): the release build's module in a Debian 11 root made
# by debootstrap, loaded by tests/oldlinux/loader.cpp built there with the
# root's own compiler: entry, factory, controller, component and one block of
# audio per setting, compared bit for bit with the reference values.
# The root is kept in build/debian11/root (tools/debian_root.sh), so later
# runs skip debootstrap. Needs root (or sudo) for debootstrap and chroot.
# Ends with "debian11: N passed, N failed".
set -u -o pipefail
cd "$(dirname "$0")/../.."
source tools/lib.sh
source tools/debian_root.sh

if ! can_be_root; then
  fail "root or sudo" "debootstrap and chroot need root or sudo"
  suite_summary debian11
  exit
fi
if ! check "Debian 11 root (build/debian11/root)" make_root build/debian11 "" --variant=minbase --include=g++ bullseye; then
  suite_summary debian11
  exit
fi
root=build/debian11/root

# This machine's release module and the loader's sources, fresh in the root.
arch_dir=$(uname -m)-linux
module=build/release/quillfilter.vst3/Contents/$arch_dir/quillfilter.so
check "release module build" build_preset release quillfilter && [ -f "$module" ] || { suite_summary debian11; exit; }
as_root rm -rf "$root/qf"
as_root mkdir -p "$root/qf/src/vst3" "$root/qf/src/tests/oldlinux"
as_root cp vst3/*.h "$root/qf/src/vst3/"
as_root cp tests/oldlinux/loader.cpp "$root/qf/src/tests/oldlinux/"
as_root cp -r build/release/quillfilter.vst3 "$root/qf/"

echo "debian11: $(in_root g++ --version | head -1)"
check "loader build with the root's compiler" \
  in_root g++ -std=c++20 -O2 -Wall -Wextra -Werror -I/qf/src /qf/src/tests/oldlinux/loader.cpp -o /qf/loader -ldl ||
  { suite_summary debian11; exit; }

log=$(mktemp)
in_root /qf/loader "/qf/quillfilter.vst3/Contents/$arch_dir/quillfilter.so" 2.31 | tee "$log"
add_counts "$log"
rm -f "$log"
suite_summary debian11
