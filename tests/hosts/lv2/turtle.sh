#!/usr/bin/env bash
# The bundle's Turtle as the LV2 tools read it: serdi's syntax check of every
# file, lv2_validate over all of them (judged by its count, since its exit
# status misses some kinds of error), lilv's view through lv2ls and lv2info
# (no error or warning; ports, ranges, defaults and presets as expected) and
# lv2info -p for what it alone shows: the unit and the logarithmic property.
# Usage: turtle.sh LV2_DIR URI LV2_CHECK QUILLRENDER VST3 PRESETS WORK
# shellcheck source=tests/hosts/lv2/common.sh
source "$(dirname "$0")/common.sh"
test_args "$@"

files=("$BUNDLE"/*.ttl)
for f in manifest.ttl quillfilter.ttl presets.ttl; do
  expect "$f is in the bundle" test -f "$BUNDLE/$f"
done
for f in "${files[@]}"; do
  expect "serdi rejects $(basename "$f")" serdi -q "$f" >/dev/null
done

lv2_validate "${files[@]}" >"$WORK/validate.out" 2>"$WORK/validate.err"
if grep -q '^Found 0 errors' "$WORK/validate.out"; then
  pass
  grep '^Found' "$WORK/validate.out"
else
  cat "$WORK/validate.out" "$WORK/validate.err"
  fail "lv2_validate found errors"
fi

export LV2_PATH=$LV2_HOME
lv2ls >"$WORK/lv2ls.out" 2>"$WORK/lv2ls.err"
expect "lv2ls lists $URI once" test "$(grep -cxF "$URI" "$WORK/lv2ls.out")" -eq 1
expect "lv2ls lists only the plug-in" test "$(wc -l <"$WORK/lv2ls.out")" -eq 1
lv2info "$URI" >"$WORK/lv2info.out" 2>"$WORK/lv2info.err"
expect "lv2info exits 0" test $? -eq 0
if grep -iE 'error|warning' "$WORK/lv2info.out" "$WORK/lv2info.err" "$WORK/lv2ls.err"; then
  fail "lilv has complaints"
else
  pass
fi
expect "lv2info's description" "$LV2_CHECK" lv2info "$WORK/lv2info.out"

# The description as lilv writes it back, as N-Triples: the port whose
# symbol is cutoff carries units:hz and pprops:logarithmic, no other does.
lv2info -p "$WORK/described.ttl" "$URI" >/dev/null 2>&1
serdi -q -i turtle -o ntriples "$WORK/described.ttl" >"$WORK/described.nt"
expect "lv2info -p wrote the description" test -s "$WORK/described.nt"
cutoff=$(awk '$2 == "<http://lv2plug.in/ns/lv2core#symbol>" && $3 == "\"cutoff\"" {print $1}' "$WORK/described.nt")
expect "one port symbol cutoff" test "$(echo "$cutoff" | grep -c .)" -eq 1
unit=$(awk -v n="$cutoff" '$2 == "<http://lv2plug.in/ns/extensions/units#unit>" {print ($1 == n ? "cutoff" : "other") " " $3}' "$WORK/described.nt")
expect "cutoff is in Hz, no other port has a unit ($unit)" test "$unit" = "cutoff <http://lv2plug.in/ns/extensions/units#hz>"
log=$(awk -v n="$cutoff" '$2 == "<http://lv2plug.in/ns/lv2core#portProperty>" {print ($1 == n ? "cutoff" : "other") " " $3}' "$WORK/described.nt")
expect "cutoff is logarithmic, no other port has a property ($log)" test "$log" = "cutoff <http://lv2plug.in/ns/ext/port-props#logarithmic>"

finish lv2-turtle
