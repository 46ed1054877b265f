#!/usr/bin/env bash
# macOS compile-and-link check: builds the macos preset (the universal module,
# x86_64 for 10.13 and arm64 for 11.0, with clang 19 and lld against the
# check-only stand-in SDK in tests/macos/standin) and checks the bundle and both
# slices. Nothing here loads the module: that needs a Mac.
# Ends with "macos: N passed, N failed".
set -u -o pipefail
cd "$(dirname "$0")/../.."
source tools/lib.sh

bundle=build/macos/quillfilter.vst3
exports=_GetPluginFactory,_bundleEntry,_bundleExit,_TCharToD

if check "macos build" build_preset macos; then
  check layout cmake -DLIPO=llvm-lipo-19 -DBUNDLE=$bundle -DARCHS=x86_64,arm64 -DNINJA=ninja -DBUILD_DIR=build/macos \
    -P tests/macos/check_macos_layout.cmake
  # Both slices of the module's objects keep separate products and sums (clang
  # fuses within expressions unless told not to).
  objects=$(find build/macos -path '*/CMakeFiles/*' -name '*.o' | tr '\n' '|')
  check "no fused multiply-add" cmake -DOBJDUMP=llvm-objdump-19 -DOBJDUMP_OPTIONS=--arch=all "-DOBJECTS=$objects" \
    -P tests/module/check_no_fused_multiply_add.cmake
  check "contraction off" cmake -DCOMMANDS=build/macos/compile_commands.json -P tests/module/check_fp_contract.cmake
  for slice in x86_64:10.13 arm64:11.0; do
    check "${slice%%:*}" cmake -DOBJDUMP=llvm-objdump-19 -DMODULE=$bundle/Contents/MacOS/quillfilter \
      -DARCH="${slice%%:*}" -DMINOS="${slice##*:}" -DEXPORTS=$exports -P tests/macos/check_macos_bundle.cmake
  done
fi
suite_summary macos
