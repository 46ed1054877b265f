# Shared by tools/demo.sh, tools/test-all.sh and tools/suites/*.sh (sourced, not run).
# Callers cd to the source tree's root first.

jobs=${JOBS:-$(nproc)}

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
