# Shared by tools/demo.sh, tools/test-all.sh and tools/suites/*.sh (sourced, not run).
# Callers cd to the source tree's root first. Every part of the test run ends
# with one line "NAME: N passed, N failed" (test_preset prints it for ctest,
# suite_summary for a suite); a part that leaves something out says so with a
# line "skipped: NAME: WHY" (skip), which tools/test-all.sh lists at the end.

jobs=${JOBS:-$(nproc)}

# as_root COMMAND [ARG ...]: runs the command as root, directly or through sudo.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}
# can_be_root: true when as_root can work.
can_be_root() {
  [ "$(id -u)" -eq 0 ] || command -v sudo >/dev/null 2>&1
}

# install_packages [LIST ...]: installs whatever the package lists name (all of
# tools/packages/*.txt when none is given) and is missing, with apt-get (as
# root, or through sudo); when nothing is, one dpkg-query is all.
install_packages() {
  local wanted installed missing lists=("$@")
  [ $# -gt 0 ] || lists=(tools/packages/*.txt)
  if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "packages: not a Debian system; install the equivalents of ${lists[*]} yourself"
    return 0
  fi
  wanted=$(sed 's/#.*//' "${lists[@]}" | tr -s ' \t' '\n' | sed '/^$/d' | sort -u)
  # Unknown packages print nothing; the second letter of the status is "i" when installed.
  # shellcheck disable=SC2086 # one word per package
  installed=$({ dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' $wanted 2>/dev/null || true; } |
              awk '$1 ~ /^.i/ {print $2}' | sort -u)
  missing=$(comm -23 <(echo "$wanted") <(echo "$installed") | tr '\n' ' ')
  missing=${missing% }
  [ -z "$missing" ] && return 0
  if ! can_be_root; then
    echo "packages missing; as root, run: apt-get update && apt-get install -y --no-install-recommends $missing"
    return 1
  fi
  echo "Installing the missing packages: $missing"
  # shellcheck disable=SC2086
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update &&
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
}

# build_preset PRESET [TARGET ...]: configures and builds the preset (only the
# targets named, if any), quietly; on failure prints the log and returns 1.
# What the configure step leaves out (a status message that says "skipped",
# CMake's own "Check for ... - skipped" aside) is passed on as a skip line.
build_preset() {
  local preset=$1 log status=0 line
  shift
  log=$(mktemp)
  local targets=()
  [ $# -gt 0 ] && targets=(--target "$@")
  if ! cmake --preset "$preset" >"$log" 2>&1; then
    status=1
  else
    while read -r line; do skip "$preset" "$line"; done < <(sed -n '/ - skipped$/d; s/^-- \(.*skipped.*\)$/\1/p' "$log")
    cmake --build --preset "$preset" -j "$jobs" "${targets[@]}" >>"$log" 2>&1 || status=1
  fi
  if [ $status -ne 0 ]; then
    cat "$log"
    echo "$preset: build failed"
  fi
  rm -f "$log"
  return $status
}

# test_preset PRESET [CTEST ARGUMENT ...]: runs the preset's tests, shows all
# but the passing ones and ends with "PRESET: N passed, N failed" (from
# ctest's "..% tests passed, F tests failed out of T"); returns 1 on failure.
test_preset() {
  local preset=$1 log counts
  shift
  log=$(mktemp)
  local status=0
  ctest --preset "$preset" -j "$jobs" --no-tests=error "$@" 2>&1 | tee "$log" |
    { grep --line-buffered -vE '^ *(Start +[0-9]+: |[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed )' || true; } ||
    status=1
  counts=$(awk '/tests passed, [0-9]+ tests? failed out of/ {failed = $4; total = $NF}
                END {print (total == "" ? "0 passed, 1 failed" : total - failed " passed, " failed " failed")}' "$log")
  # ctest's list of the tests that did not run because they skipped themselves
  # (without the parameter's printout GoogleTest adds to the name).
  local line
  while read -r line; do skip "$preset" "test $line skipped itself"; done < <(
    sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/\1/p' "$log" | sed 's/  # GetParam() = .*//')
  rm -f "$log"
  echo "$preset: $counts"
  return $status
}

# summary_counts FILE: "P F" from the last "NAME: P passed, F failed" line of
# the file; "0 1" when it has none (the part stopped before its summary).
summary_counts() {
  awk '/^[^ ]+: [0-9]+ passed, [0-9]+ failed$/ {line = $2 " " $4} END {print (line == "" ? "0 1" : line)}' "$1"
}

# ---- checks and the suite's summary
# A suite counts with these: check for each command it runs, skip for a part
# it leaves out, and suite_summary NAME as its last line (and exit status).
suite_passed=0
suite_failed=0
suite_start=$SECONDS

# check NAME COMMAND [ARG ...]: runs one check in this shell (so it may set
# variables), quiet unless it fails (its skip lines aside), and prints its
# time; returns its status.
check() {
  local name=$1 t0 log status=0
  shift
  log=$(mktemp)
  t0=$(date +%s%N)
  "$@" >"$log" 2>&1 || status=$?
  if [ $status -eq 0 ]; then
    suite_passed=$((suite_passed + 1))
    printf 'ok   %-52s %6d ms\n' "$name" $((($(date +%s%N) - t0) / 1000000))
    grep '^skipped: ' "$log"
  else
    suite_failed=$((suite_failed + 1))
    echo "FAIL $name"
    sed 's/^/     /' "$log"
  fi
  rm -f "$log"
  return $status
}

# pass NAME / fail NAME [WHY]: a check whose outcome the suite found itself.
pass() { suite_passed=$((suite_passed + 1)); printf 'ok   %s\n' "$1"; }
fail() { suite_failed=$((suite_failed + 1)); echo "FAIL $1${2:+: $2}"; }

# add_counts FILE: adds the last summary line of FILE (see summary_counts),
# for a program that counts its own checks.
add_counts() {
  local p f
  read -r p f < <(summary_counts "$1")
  suite_passed=$((suite_passed + p))
  suite_failed=$((suite_failed + f))
}

# skip NAME WHY: a part left out, and why; collected by tools/test-all.sh.
skip() { echo "skipped: $1: $2"; }

# suite_summary NAME: the suite's time and its summary line; fails when any check did.
suite_summary() {
  echo "$1: $((SECONDS - suite_start)) s in all"
  echo "$1: $suite_passed passed, $suite_failed failed"
  [ $suite_failed -eq 0 ]
}

# wine_home_untouched MARKER: nothing that wine writes into a home (its default
# prefix, menus, desktop entries, file associations) appeared or changed there
# since the file MARKER was made.
wine_home_untouched() {
  local changed
  changed=$(find "$HOME/.wine" "$HOME/.config/menus" "$HOME/.local/share/applications" \
    "$HOME/.local/share/desktop-directories" "$HOME/.local/share/mime" -newer "$1" 2>/dev/null)
  [ -z "$changed" ] || { echo "wine wrote into the home:"; echo "$changed"; return 1; }
}
