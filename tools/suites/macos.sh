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

# The build machine's search variables must not reach the Darwin compile and
# link: the preset is configured and built afresh (a few seconds) with
# LIBRARY_PATH naming a folder that is not there and the include variables a
# folder whose C and C++ headers each stop the compile.
stray=$(mktemp -d)
trap 'rm -rf "$stray"' EXIT
mkdir "$stray/include"
for header in bit cmath cstdarg cstddef cstdint cstdio cstdlib cstring dlfcn.h math.h sched.h stdarg.h stddef.h \
              stdint.h stdio.h stdlib.h string.h; do
  echo '#error "a header of the build machine'"'"'s include variables reached the Darwin compile"' >"$stray/include/$header"
done
rm -rf build/macos
if LIBRARY_PATH=$stray/missing CPATH=$stray/include C_INCLUDE_PATH=$stray/include \
   CPLUS_INCLUDE_PATH=$stray/include check "macos build with stray search variables" build_preset macos; then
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
