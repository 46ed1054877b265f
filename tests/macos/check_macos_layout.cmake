# Checks the macOS bundle around the module: one universal file holding
# exactly the slices ARCHS, Info.plist, PkgInfo and Resources in Contents, and
# a link step that turns every linker warning into an error (lld only warns
# about an exported symbol that is hidden).
#   cmake -DLIPO=llvm-lipo-19 -DBUNDLE=.../quillfilter.vst3 -DARCHS=x86_64,arm64 -DNINJA=ninja
#         -DBUILD_DIR=build/macos -P check_macos_layout.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../module/table_checks.cmake)
set(module ${BUNDLE}/Contents/MacOS/quillfilter)
foreach(file Info.plist PkgInfo)
  if(NOT EXISTS ${BUNDLE}/Contents/${file} OR IS_DIRECTORY ${BUNDLE}/Contents/${file})
    message(FATAL_ERROR "no ${BUNDLE}/Contents/${file}")
  endif()
endforeach()
if(NOT IS_DIRECTORY ${BUNDLE}/Contents/Resources)
  message(FATAL_ERROR "no ${BUNDLE}/Contents/Resources folder")
endif()

read_tool(archs ${LIPO} -archs ${module})
string(STRIP "${archs}" archs)
string(REPLACE " " ";" archs "${archs}")
expect_exactly(slices "${archs}" "${ARCHS}")

read_tool(commands ${NINJA} -C ${BUILD_DIR} -t commands quillfilter)
string(REGEX MATCH "[^\n]* -o quillfilter\\.vst3/Contents/MacOS/quillfilter [^\n]*" link "${commands}")
if(NOT link)
  message(FATAL_ERROR "no link step for the module in ${BUILD_DIR}")
endif()
if(NOT link MATCHES " -Wl,-fatal_warnings ")
  message(FATAL_ERROR "the module is linked without -Wl,-fatal_warnings:\n${link}")
endif()
message(STATUS "bundle: slices [${archs}], Info.plist, PkgInfo and Resources in place, linked with fatal warnings")
