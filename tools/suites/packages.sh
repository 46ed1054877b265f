#!/usr/bin/env bash
# Packages suite: makes the release packages with the package command and
# checks them as users meet them. lintian on the Debian packages; all three
# installed with dpkg inside a Debian 12 root (build/debian12/root, made by
# tools/debian_root.sh: this machine's own /usr is never touched), the VST 3
# bundle loaded from /usr/lib/vst3 by the SDK-interface host and found there
# by Ardour, the LV2 bundle found in /usr/lib/lv2 by lv2ls and Ardour,
# quillrender run from /usr/bin, installed again over themselves, then
# removed without a trace. The Windows installer run silently in a fresh wine
# prefix, the module tests run on the bundle where it was installed, the
# silent uninstaller. The archives unpacked. Needs root (or sudo) for the
# Debian 12 root. Ends with the time taken and "packages: N passed, N failed".
set -u -o pipefail
cd "$(dirname "$0")/../.."
source tools/lib.sh
source tools/debian_root.sh

tmp=$(mktemp -d "${TMPDIR:-/tmp}/quillfilter-packages.XXXXXX")
root=build/debian12/root
installed=no
# No menu builder: wine then writes nothing into the user's home (as cmake/wine-run.sh).
export WINEPREFIX=$tmp/wine WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d
cleanup() {
  [ "$installed" = yes ] && in_root dpkg -r quillfilter-tools quillfilter quillfilter-lv2 >/dev/null 2>&1
  [ -d "$root/proc" ] && root_unmount "$root"
  [ -d "$WINEPREFIX" ] && wineserver -k >/dev/null 2>&1
  rm -rf "$tmp"
}
trap cleanup EXIT

# same_lines WANT GOT: the two lists of lines agree, in any order (empty lines aside).
same_lines() { diff <(grep -v '^$' <<<"$1" | sort) <(grep -v '^$' <<<"$2" | sort); }
# files DIR: the files below DIR, relative to it.
files() { (cd "$1" && find . -type f -printf '%P\n'); }

release=build/release
packages=$release/packages
bundle=quillfilter.vst3
module=$bundle/Contents/x86_64-linux/quillfilter.so
info=$bundle/Contents/Resources/moduleinfo.json
dll=$bundle/Contents/x86_64-win/quillfilter.vst3
presets=$release/presets
sdk_host=$release/tests/hosts/sdk/sdk_host_tests
cid=178C272195E6EEA8716FBEB299CBB687
lv2_bundle=quillfilter.lv2
lv2_uri=$(sed -n 's/^QF_LV2_URI:[A-Z]*=//p' "$release/CMakeCache.txt")

make_packages() {
  rm -rf "$packages"
  JOBS=$jobs build_preset release package
}
check "package command" make_packages
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$release/CMakeCache.txt")
deb=$packages/quillfilter_${version}_amd64.deb
tools_deb=$packages/quillfilter-tools_${version}_amd64.deb
lv2_deb=$packages/quillfilter-lv2_${version}_amd64.deb
tarball=$packages/quillfilter-$version-linux.tar.gz
zip=$packages/quillfilter-$version-windows-x64.zip
setup=$packages/quillfilter-$version-windows-x64-setup.exe

check "one folder holds every package" same_lines "$(printf '%s\n' "$deb" "$tools_deb" "$lv2_deb" "$tarball" "$zip" "$setup")" \
  "$(find "$packages" -maxdepth 1 -type f)"

# The factory presets of the build, as below a vendor folder.
preset_files() { [ -d "$presets" ] && files "$presets" | sed "s|^|$1|"; }

# --- Debian packages -------------------------------------------------------
# lintian's findings are shown whatever they are; errors and warnings fail.
lintian_clean() {
  lintian --fail-on error,warning --display-info "$deb" "$tools_deb" "$lv2_deb" >"$tmp/lintian.log" 2>&1
}
check "lintian: no error or warning" lintian_clean
grep -v 'running with root privileges' "$tmp/lintian.log" | sed 's/^/     lintian: /'

deb_files() { dpkg-deb --fsys-tarfile "$1" | tar -t | grep -v '/$' | sed 's|^\./|/|'; }
plugin_files="/usr/lib/vst3/$module
/usr/lib/vst3/$info
/usr/share/doc/quillfilter/copyright
/usr/share/doc/quillfilter/changelog.gz
$(preset_files /usr/share/vst3/presets/)"
tool_files="/usr/bin/quillrender
/usr/bin/quillsignal
/usr/share/man/man1/quillrender.1.gz
/usr/share/man/man1/quillsignal.1.gz
/usr/share/doc/quillfilter-tools/copyright
/usr/share/doc/quillfilter-tools/changelog.gz"
lv2_files="/usr/lib/lv2/$lv2_bundle/manifest.ttl
/usr/lib/lv2/$lv2_bundle/quillfilter.ttl
/usr/lib/lv2/$lv2_bundle/presets.ttl
/usr/lib/lv2/$lv2_bundle/quillfilter.so
/usr/share/doc/quillfilter-lv2/copyright
/usr/share/doc/quillfilter-lv2/changelog.gz"
check "quillfilter .deb: exactly its files" same_lines "$plugin_files" "$(deb_files "$deb")"
check "quillfilter-tools .deb: exactly its files" same_lines "$tool_files" "$(deb_files "$tools_deb")"
check "quillfilter-lv2 .deb: exactly its files" same_lines "$lv2_files" "$(deb_files "$lv2_deb")"

# The oldest libc6 a library needs: the newest symbol version it refers to.
libc_depends() {
  local library=$1 package=$2 newest
  newest=$(objdump -T "$library" | grep -o 'GLIBC_[0-9.]*' | sed 's/GLIBC_//' | sort -V | tail -1)
  echo "$library needs GLIBC_$newest; Depends: $(dpkg-deb -f "$package" Depends)"
  [ "$(dpkg-deb -f "$package" Depends)" = "libc6 (>= $newest)" ]
}
check "quillfilter Depends: the oldest libc6 it needs" libc_depends "$release/$module" "$deb"
check "quillfilter-lv2 Depends: the oldest libc6 it needs" libc_depends "$release/$lv2_bundle/quillfilter.so" "$lv2_deb"
# As Debian's LV2 plug-in packages: the sound section, the virtual package lv2-plugin.
lv2_fields() {
  dpkg-deb -f "$lv2_deb" Package Section Provides
  [ "$(dpkg-deb -f "$lv2_deb" Section)" = sound ] && [ "$(dpkg-deb -f "$lv2_deb" Provides)" = lv2-plugin ]
}
check "quillfilter-lv2: Section sound, Provides lv2-plugin" lv2_fields
tools_depends() {
  local depends
  depends=$(dpkg-deb -f "$tools_deb" Depends)
  echo "Depends: $depends"
  grep -q "^quillfilter (= $version), " <<<"$depends" && grep -q 'libc6 (>= ' <<<"$depends" &&
    grep -q 'libsndfile1 (>= ' <<<"$depends"
}
check "quillfilter-tools Depends: the plug-in and libraries" tools_depends

# The copyright file carries LICENSE's holder and terms; the changelog the release.
deb_documents() {
  local out=$tmp/deb-docs vendor
  dpkg-deb -x "$deb" "$out"
  vendor=$(sed -n 's/.*"Vendor": "\(.*\)".*/\1/p' "$release/$info" | head -1)
  grep -qx "Copyright: $(sed -n '1s/^Copyright (c) //p' LICENSE)" "$out/usr/share/doc/quillfilter/copyright" &&
    grep -q "^Copyright: [0-9]* $vendor$" "$out/usr/share/doc/quillfilter/copyright" &&
    diff <(sed -n '/^License:/,$p' "$out/usr/share/doc/quillfilter/copyright" | tail -n +2 | sed 's/^ //;s/^\.$//') \
         <(tail -n +3 LICENSE) &&
    zcat "$out/usr/share/doc/quillfilter/changelog.gz" | head -1 | grep -q "^quillfilter ($version) " &&
    [ "$(dpkg-deb -f "$deb" Maintainer | sed 's/ <.*//')" = "$vendor" ] &&
    cmp "$out/usr/lib/vst3/$info" "$release/$info"
}
check "copyright, changelog and vendor agree" deb_documents
# The LV2 package: the same documents under its own name, the build's Turtle files.
lv2_documents() {
  local out=$tmp/lv2-docs f
  dpkg-deb -x "$lv2_deb" "$out" &&
    cmp "$out/usr/share/doc/quillfilter-lv2/copyright" "$release/package-files/copyright" &&
    cmp "$out/usr/share/doc/quillfilter-lv2/changelog.gz" "$release/package-files/changelog.gz" &&
    [ "$(dpkg-deb -f "$lv2_deb" Maintainer)" = "$(dpkg-deb -f "$deb" Maintainer)" ] || return 1
  for f in manifest.ttl quillfilter.ttl presets.ttl; do
    cmp "$out/usr/lib/lv2/$lv2_bundle/$f" "$release/$lv2_bundle/$f" || return 1
  done
}
check "quillfilter-lv2: the same documents, the build's Turtle files" lv2_documents

# --- the Debian packages installed, in a Debian 12 root ---------------------
# The root has what the checks run (root_tools) and what the packages depend
# on, since dpkg -i installs no dependencies; it is made again when either
# changes. The checks below run there with in_root, on the root's /usr; what
# they need from this build is copied into the root's /qf first. Checks of
# further packages go between the install and the removal.
root_tools="ardour lilv-utils"  # Ardour's scanner and ardour7-lua; lv2ls and lv2info
deb_depends() {
  dpkg-deb -f "$1" Depends 2>/dev/null | tr ',' '\n' | sed 's/(.*)//; s/|.*//; s/[[:space:]]//g' | grep -v '^quillfilter$'
}
root_packages="$root_tools $({ deb_depends "$deb"; deb_depends "$tools_deb"; deb_depends "$lv2_deb"; } |
  sort -u | tr '\n' ' ')"
root_packages=${root_packages% }

# A list of files, as in the root.
all_present() { while read -r f; do [ -z "$f" ] || [ -f "$root$f" ] || { echo "missing $f"; return 1; }; done <<<"$1"; }
system_state() {
  in_root find /usr/lib/vst3 /usr/share/vst3 /usr/lib/lv2 /usr/bin/quillrender /usr/bin/quillsignal 2>/dev/null | sort
}

# The root, and a clean start in it: no quillfilter left by a run that was
# stopped; this build's packages and the SDK-interface host in /qf.
debian12_root() {
  make_root build/debian12 "$root_packages" --variant=minbase bookworm &&
    root_mount "$root" &&
    in_root dpkg --purge quillfilter-tools quillfilter quillfilter-lv2 &&
    as_root rm -rf "$root/qf" && as_root mkdir -p "$root/qf" &&
    as_root cp "$deb" "$tools_deb" "$lv2_deb" "$root/qf/" &&
    { [ ! -x "$sdk_host" ] || as_root cp "$sdk_host" "$root/qf/sdk_host_tests"; }
}

dpkg_install() {
  installed=yes
  in_root dpkg -i "/qf/${deb##*/}" "/qf/${tools_deb##*/}" "/qf/${lv2_deb##*/}"
}
installs() { dpkg_install && all_present "$plugin_files" && all_present "$tool_files" && all_present "$lv2_files"; }

# sdk_host_on BUNDLE [root]: the SDK-interface host's tests on the bundle,
# here or inside the root.
sdk_host_on() {
  [ -x "$sdk_host" ] || { echo "$sdk_host not built (release preset, juce-modules-source-data)"; return 1; }
  if [ "${2:-}" = root ]; then
    in_root env QUILLFILTER_BUNDLE="$1" /qf/sdk_host_tests
  else
    QUILLFILTER_BUNDLE=$1 "$sdk_host"
  fi
}

# ardour_in WORK COMMAND [ARG ...]: runs the command in the root with HOME and
# the XDG folders of its own below WORK.
ardour_in() {
  local work=$1
  shift
  as_root mkdir -p "$root$work/home" "$root$work/config" "$root$work/cache" &&
    in_root env HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" "$@"
}
# ardour_creates WORK ID TYPE: a session made in the root, on Ardour's default
# search paths, creates the plug-in ID of TYPE (VST3 or LV2) and names it.
ardour_creates() {
  local work=$1 id=$2 type=$3
  as_root mkdir -p "$root$work" && as_root tee "$root$work/find.lua" >/dev/null <<LUA
if not create_session("$work/session", "find", 48000) then print("FAIL: create_session") quit() end
local p = ARDOUR.LuaAPI.new_plugin(Session, "$id", ARDOUR.PluginType.$type, "")
if p:isnil() then print("FAIL: not found") else print("found " .. p:name()) end
close_session()
LUA
  ardour_in "$work" timeout 90 ardour7-lua "$work/find.lua" </dev/null >"$tmp/find.log" 2>&1
  grep '^found\|^FAIL' "$tmp/find.log"
  grep -q '^found Fernstride' "$tmp/find.log"
}

# Ardour's scanner indexes the installed bundle; a session on Ardour's default
# search path then creates the plug-in from that index.
ardour_finds() {
  local work=/qf/ardour so=/usr/lib/vst3/$module cache
  ardour_in "$work" env LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 30 \
    /usr/lib/ardour7/ardour-vst3-scanner -f -q "/usr/lib/vst3/$bundle" </dev/null || true
  cache=$root$work/cache/ardour7/vst/$(printf '%s' "$so" | sha1sum | cut -c1-40).v3i
  as_root grep -q "<VST3Info [^>]*uid=\"$cid\"" "$cache" || { echo "no scan cache entry in $cache"; return 1; }
  ardour_creates "$work" "$cid" VST3
}

# lilv's tools find the installed LV2 bundle on their default path (no
# LV2_PATH): lv2ls lists the URI, lv2info reads it from /usr/lib/lv2.
lv2_listed() {
  in_root lv2ls >"$tmp/lv2ls.log" 2>&1
  grep -qxF "$lv2_uri" "$tmp/lv2ls.log" || { echo "lv2ls does not list $lv2_uri:"; cat "$tmp/lv2ls.log"; return 1; }
  in_root lv2info "$lv2_uri" >"$tmp/lv2info.log" 2>&1
  grep -E 'Name:|Bundle:|Binary:' "$tmp/lv2info.log" | head -3
  grep -q "Bundle: *file:///usr/lib/lv2/$lv2_bundle/" "$tmp/lv2info.log" &&
    grep -q "Binary: *file:///usr/lib/lv2/$lv2_bundle/quillfilter.so" "$tmp/lv2info.log"
}

# Ardour (lilv inside, no scanner, no cache) creates the LV2 plug-in by URI from /usr/lib/lv2.
ardour_finds_lv2() { ardour_creates /qf/ardour-lv2 "$lv2_uri" LV2; }

# quillrender and quillsignal from /usr/bin: the installed bundle by default,
# with the same output as the build's.
render_installed() {
  in_root /usr/bin/quillsignal /qf/sweep.wav --kind sweep --seconds 1 &&
    in_root env LD_DEBUG=files /usr/bin/quillrender /qf/sweep.wav /qf/installed.wav --cutoff 800 --q 2 --input 0 \
      --lowpass 1 2>"$tmp/ld.log" &&
    grep -q "file=/usr/lib/vst3/$module \[0\];  dynamically loaded" "$tmp/ld.log" &&
    "$release/bin/quillrender" "$root/qf/sweep.wav" "$tmp/built.wav" --cutoff 800 --q 2 --input 0 --lowpass 1 \
      --plugin "$release/$bundle" &&
    cmp "$root/qf/installed.wav" "$tmp/built.wav"
}

reinstall() { dpkg_install && all_present "$plugin_files" && all_present "$tool_files" && all_present "$lv2_files" &&
              in_root /usr/bin/quillrender --response - >/dev/null && lv2_listed; }

# Removal takes every file and leaves the VST 3 and LV2 folders as they were;
# lv2ls no longer lists the plug-in.
removes() {
  in_root dpkg -r quillfilter-tools quillfilter quillfilter-lv2 || return 1
  installed=no
  local f
  while read -r f; do [ -z "$f" ] || [ ! -e "$root$f" ] || { echo "left: $f"; return 1; }; done <<<"$plugin_files
$tool_files
$lv2_files"
  same_lines "$before" "$(system_state)" && ! in_root dpkg -s quillfilter >/dev/null 2>&1 &&
    ! in_root dpkg -s quillfilter-lv2 >/dev/null 2>&1 && ! in_root lv2ls | grep -qxF "$lv2_uri"
}

if ! can_be_root; then
  skip packages "dpkg, Ardour, lilv and the installed tools in a Debian 12 root: debootstrap and chroot need root or sudo"
elif [ ! -f "$deb" ] || [ ! -f "$tools_deb" ] || [ ! -f "$lv2_deb" ]; then
  fail "Debian packages installed in a Debian 12 root" "no packages to install"
elif check "Debian 12 root with ${root_packages// /, }" debian12_root; then
  before=$(system_state)
  check "dpkg -i the three packages" installs
  if [ "$installed" = yes ]; then
    check "SDK-interface host on /usr/lib/vst3" sdk_host_on "/usr/lib/vst3/$bundle" root
    check "Ardour finds it in /usr/lib/vst3" ardour_finds
    check "lv2ls and lv2info find it in /usr/lib/lv2" lv2_listed
    check "Ardour finds the LV2 plug-in in /usr/lib/lv2" ardour_finds_lv2
    check "quillrender from /usr/bin on the installed bundle" render_installed
    check "dpkg -i again over the installed packages" reinstall
    check "dpkg -r removes every file" removes
  fi
fi

# --- archives --------------------------------------------------------------
# unpack ARCHIVE DIR TOP: the archive unpacks into the one folder TOP.
unpack() {
  mkdir -p "$2" && (cd "$2" && cmake -E tar xf "$OLDPWD/$1") &&
    [ "$(ls -A "$2")" = "$3" ] || { echo "$1 does not unpack into the one folder $3: $(ls -A "$2")"; return 1; }
}
# lv2_runs FOLDER: lilv finds the plug-in in FOLDER, loads its library and runs it
# ("BLOCK FRAMES SECONDS URI" once it has run).
lv2_runs() { LV2_PATH=$1 lv2bench -f -b 64 -n 4096 "$lv2_uri" 2>&1 | awk -v u="$lv2_uri" '$4 == u {ok = 1} END {exit !ok}'; }
linux_archive() {
  local top=quillfilter-$version-linux want
  unpack "$tarball" "$tmp/tar" "$top" || return 1
  # The bundle with every Linux architecture the build's carries, and aarch64
  # whenever its cross compiler is here; each module of its own architecture.
  want="$( (cd "$release" && ls $bundle/Contents/*-linux/quillfilter.so
           command -v aarch64-linux-gnu-g++ >/dev/null && echo "$bundle/Contents/aarch64-linux/quillfilter.so") | sort -u)
$info
$(printf "$lv2_bundle/%s\n" manifest.ttl quillfilter.ttl presets.ttl quillfilter.so)
README.md
LICENSE
$(preset_files presets/)"
  for so in "$tmp/tar/$top/$bundle"/Contents/*-linux/quillfilter.so; do
    # The ELF header's machine field: 0x3e x86-64, 0xb7 AArch64.
    case "$(od -An -tx1 -j18 -N2 "$so" | tr -d ' ')" in
      3e00) [ "$(basename "$(dirname "$so")")" = x86_64-linux ] ;;
      b700) [ "$(basename "$(dirname "$so")")" = aarch64-linux ] ;;
      *) false ;;
    esac || { echo "$so is not a module of its folder's architecture"; return 1; }
  done
  [ "$(od -An -tx1 -j18 -N2 "$tmp/tar/$top/$lv2_bundle/quillfilter.so" | tr -d ' ')" = 3e00 ] ||
    { echo "$lv2_bundle/quillfilter.so is not an x86-64 library"; return 1; }
  same_lines "$want" "$(files "$tmp/tar/$top")" && cmp LICENSE "$tmp/tar/$top/LICENSE" &&
    cmp "$release/$info" "$tmp/tar/$top/$info" && sdk_host_on "$tmp/tar/$top/$bundle" &&
    lv2_runs "$(realpath "$tmp/tar/$top")"
}
check "Linux archive: layout, and its bundles load or are found" linux_archive
command -v aarch64-linux-gnu-g++ >/dev/null ||
  skip packages "the aarch64 module of the Linux archive: aarch64-linux-gnu-g++ not installed (tools/packages/arm.txt)"

windows_archive() {
  local top=quillfilter-$version-windows-x64
  unpack "$zip" "$tmp/zip" "$top" || return 1
  same_lines "$dll
$info
README.md
LICENSE
$(preset_files "VST3 Presets/")" "$(files "$tmp/zip/$top")" && cmp LICENSE "$tmp/zip/$top/LICENSE" &&
    cmp build/windows/$dll "$tmp/zip/$top/$dll" && cmp "$release/$info" "$tmp/zip/$top/$info"
}
check "Windows archive: layout, same classes as Linux" windows_archive

# --- Windows installer under wine ------------------------------------------
win_bundle='C:\Program Files\Common Files\VST3\quillfilter.vst3'
drive=$WINEPREFIX/drive_c
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\quillfilter'
uninstaller='C:\Program Files\Quenmark\quillfilter\Uninstall.exe'
installed_windows_files="Program Files/Common Files/VST3/$dll
Program Files/Common Files/VST3/$info
Program Files/Quenmark/quillfilter/Uninstall.exe
Program Files/Quenmark/quillfilter/README.md
Program Files/Quenmark/quillfilter/LICENSE
$(preset_files "ProgramData/VST3 Presets/")"
windows_files() {
  (cd "$drive" && find "Program Files/Common Files/VST3" "Program Files/Quenmark" "ProgramData/VST3 Presets" \
     -type f 2>/dev/null)
}
silent_install() {
  wineboot -i >/dev/null 2>&1 && wine "$setup" /S && same_lines "$installed_windows_files" "$(windows_files)" &&
    cmp LICENSE "$drive/Program Files/Quenmark/quillfilter/LICENSE" &&
    wine reg query "$key" /v QuietUninstallString | grep -qF "\"$uninstaller\" /S"
}
# Installing again replaces the bundle whole: a stale file in it goes, a removed one comes back.
install_over() {
  touch "$drive/Program Files/Common Files/VST3/$bundle/Contents/stale.txt" &&
    rm "$drive/Program Files/Common Files/VST3/$info" && silent_install
}
# A GoogleTest program under wine, on the installed bundle. Judged by its own
# summary: wine has ended a crashed run of these tests with status 0.
gtest_on_installed() {
  QUILLFILTER_BUNDLE=$win_bundle wine "$1" >"$tmp/gtest.log" 2>&1
  grep -E '^\[  (PASSED|FAILED)  \]|did not load' "$tmp/gtest.log" | sort -u
  grep -q '^\[  PASSED  \] [1-9]' "$tmp/gtest.log" && ! grep -q '^\[  FAILED  \]\|Unhandled' "$tmp/gtest.log"
}
windows_tests_on_installed() {
  gtest_on_installed build/windows/tests/module/module_tests.exe &&
    gtest_on_installed build/windows/tests/moduleinfo/moduleinfo_tests.exe
}
# NSIS uninstallers copy themselves away and return at once: wait for the files to go.
silent_uninstall() {
  wine "$uninstaller" /S || return 1
  local i
  for i in $(seq 60); do
    [ -z "$(windows_files)" ] && ! wine reg query "$key" >/dev/null 2>&1 && return 0
    sleep 0.5
  done
  echo "left after 30 s:"; windows_files; wine reg query "$key"
  return 1
}
# The module tests fail where nothing is installed: they test the folder given.
nothing_to_test() {
  ! gtest_on_installed build/windows/tests/module/module_tests.exe && grep -q 'did not load' "$tmp/gtest.log"
}

touch "$tmp/wine-started"
if build_preset windows >"$tmp/windows-build.log" 2>&1; then
  check "installer /S in a fresh wine prefix" silent_install
  check "Windows module tests on the installed bundle" windows_tests_on_installed
  check "installer /S again over the installed one" install_over
  check "uninstaller /S removes it" silent_uninstall
  check "module tests fail once it is removed" nothing_to_test
  check "wine left the home alone" wine_home_untouched "$tmp/wine-started"
else
  cat "$tmp/windows-build.log"
  fail "windows build"
fi

ls -l "$packages" | awk 'NR > 1 && $1 !~ /^d/ { printf "     %-48s %8d bytes\n", $9, $5 }'
suite_summary packages
