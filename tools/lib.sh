# Shared by tools/demo.sh, tools/test-all.sh and tools/suites/*.sh (sourced, not run).
# Callers cd to the source tree's root first. Every part of the test run ends
# with one line "NAME: N passed, N failed" (test_preset prints it for ctest).

jobs=${JOBS:-$(nproc)}

# as_root COMMAND [ARG ...]: runs the command as root, directly or through sudo.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}
# can_be_root: true when as_root can work.
can_be_root() {
  [ "$(id -u)" -eq 0 ] || command -v sudo >/dev/null 2>&1
}

# install_packages: installs whatever of tools/packages/*.txt is missing with
# apt-get (as root, or through sudo); when nothing is, one dpkg-query is all.
install_packages() {
  local wanted installed missing
  if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "packages: not a Debian system; install the equivalents of tools/packages/*.txt yourself"
    return 0
  fi
  wanted=$(sed 's/#.*//' tools/packages/*.txt | tr -s ' \t' '\n' | sed '/^$/d' | sort -u)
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
build_preset() {
  local preset=$1 log status=0
  shift
  log=$(mktemp)
  local targets=()
  [ $# -gt 0 ] && targets=(--target "$@")
  if ! cmake --preset "$preset" >"$log" 2>&1 ||
     ! cmake --build --preset "$preset" -j "$jobs" "${targets[@]}" >>"$log" 2>&1; then
    cat "$log"
    echo "$preset: build failed"
    status=1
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
  rm -f "$log"
  echo "$preset: $counts"
  return $status
}

# summary_counts FILE: "P F" from the last "NAME: P passed, F failed" line of
# the file; "0 1" when it has none (the part stopped before its summary).
summary_counts() {
  awk '/^[^ ]+: [0-9]+ passed, [0-9]+ failed$/ {line = $2 " " $4} END {print (line == "" ? "0 1" : line)}' "$1"
}
