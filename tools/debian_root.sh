# Debian roots made by debootstrap, for the suites that run something on a
# Debian other than this machine's own /usr (sourced after tools/lib.sh).
# A root is kept in WORK/root of the build folder and made again only when
# what it is made from changes: WORK/root.made holds debootstrap's arguments
# and the packages installed into it once the root is complete. The mirror is
# the machine's own: DEBIAN_MIRROR, or the first "URIs:" line of its apt
# sources. Making and entering a root needs root (or sudo).

# debian_mirror: the mirror's address, or nothing.
debian_mirror() {
  if [ -n "${DEBIAN_MIRROR:-}" ]; then
    echo "$DEBIAN_MIRROR"
  elif [ -f /etc/apt/sources.list.d/debian.sources ]; then
    awk '$1 == "URIs:" {print $2; exit}' /etc/apt/sources.list.d/debian.sources
  elif [ -f /etc/apt/sources.list ]; then
    awk '$1 == "deb" {for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) {print $i; exit}}' /etc/apt/sources.list
  fi
}

# remove_root DIR: removes a folder that may hold a (half-made) root: anything
# mounted below it first, and never crossing into another file system.
remove_root() {
  local dir
  dir=$(realpath -m "$1")
  [ -e "$dir" ] || return 0
  awk -v d="$dir/" 'index($2, d) == 1 {print $2}' /proc/mounts | sort -r |
    while read -r m; do as_root umount "$m"; done
  as_root rm -rf --one-file-system "$dir"
}

# root_mount DIR / root_unmount DIR: /proc inside the root, for what runs there.
root_mount() {
  mountpoint -q "$1/proc" || as_root mount -t proc proc "$1/proc"
}
root_unmount() {
  ! mountpoint -q "$1/proc" || as_root umount "$1/proc"
}

# in_root COMMAND [ARG ...]: runs the command inside $root with a plain
# environment (HOME=/root, unless given as an argument of env).
in_root() { as_root chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }

# make_root WORK "PACKAGE ..." DEBOOTSTRAP_ARGUMENT ...: sets root=WORK/root
# and makes it unless the one there was made from the same arguments and
# packages; the packages are installed with apt inside the root, from the
# mirror debootstrap used. Progress goes to WORK/make-root.log; returns 1
# (with the log's end shown) when anything fails.
make_root() {
  local work=$1 packages=$2
  shift 2
  root=$work/root
  local stamp=$work/root.made made="debootstrap $* | packages $packages" url t=$SECONDS
  if [ -d "$root/usr" ] && [ "$(cat "$stamp" 2>/dev/null)" = "$made" ]; then
    echo "root cached in $root"
    return 0
  fi
  url=$(debian_mirror)
  if [ -z "$url" ]; then
    echo "no mirror found (no URIs: line in /etc/apt/sources.list.d/debian.sources); set DEBIAN_MIRROR"
    return 1
  fi
  echo "making a root in $root from $url (a minute or more)..."
  mkdir -p "$work"
  rm -f "$stamp"
  remove_root "$root"
  remove_root "$root.new"
  local log=$work/make-root.log status=0
  as_root debootstrap "$@" "$root.new" "$url" >"$log" 2>&1 || status=1
  if [ $status -eq 0 ] && [ -n "$packages" ]; then
    root_mount "$root.new"
    # shellcheck disable=SC2086 # one word per package
    { root=$root.new in_root env DEBIAN_FRONTEND=noninteractive apt-get update &&
        root=$root.new in_root env DEBIAN_FRONTEND=noninteractive \
          apt-get install -y --no-install-recommends $packages &&
        root=$root.new in_root apt-get clean; } >>"$log" 2>&1 || status=1
    root_unmount "$root.new"
  fi
  if [ $status -eq 0 ] && as_root mv "$root.new" "$root"; then
    echo "$made" >"$stamp"
    echo "root made in $((SECONDS - t)) s"
    return 0
  fi
  tail -15 "$log"
  [ -f "$root.new/debootstrap/debootstrap.log" ] && tail -15 "$root.new/debootstrap/debootstrap.log"
  echo "making the root failed; the output is in $log"
  return 1
}
