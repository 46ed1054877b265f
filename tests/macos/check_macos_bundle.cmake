# Checks one slice of the universal macOS module built by the macos preset:
# a Mach-O bundle exporting exactly EXPORTS, whose every import is bound to
# the system library, with minimum OS MINOS (and, for arm64, the code
# signature Apple silicon requires).
#   cmake -DOBJDUMP=llvm-objdump-19 -DMODULE=.../MacOS/quillfilter -DARCH=arm64 -DMINOS=11.0
#         -DEXPORTS=_a,_b -P check_macos_bundle.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../module/table_checks.cmake)
set(system /usr/lib/libSystem.B.dylib)

function(macho out)
  read_tool(text ${OBJDUMP} --macho --arch=${ARCH} ${ARGN} ${MODULE})
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

macho(header --private-header)
if(NOT header MATCHES " BUNDLE ")
  message(FATAL_ERROR "${ARCH}: not a Mach-O bundle:\n${header}")
endif()

macho(trie --exports-trie)
string(REGEX MATCHALL "\n0x[0-9A-Fa-f]+ +[^\n]+" lines "${trie}")
set(exports "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^\n0x[0-9A-Fa-f]+ +" "" name "${line}")
  list(APPEND exports "${name}")
endforeach()
expect_exports("${exports}")

macho(dylibs --dylibs-used)
string(REGEX MATCHALL "\n\t[^ \n]+" used "${dylibs}")
string(REPLACE "\n\t" "" used "${used}")
if(NOT used STREQUAL system)
  message(FATAL_ERROR "${ARCH}: libraries used are [${used}], expected only ${system}")
endif()

# Every bound symbol names the system library (libSystem in the dylib column),
# not a flat namespace or a weak lookup.
macho(binds --bind --lazy-bind --weak-bind)
string(REGEX MATCHALL "\n__[A-Z_]+ +__[a-z_]+ +0x[0-9A-Fa-f]+[^\n]*" entries "${binds}")
if(NOT entries)
  message(FATAL_ERROR "${ARCH}: no bound imports found:\n${binds}")
endif()
set(imports "")
foreach(entry IN LISTS entries)
  if(NOT entry MATCHES " libSystem +([^ ]+)$")
    message(FATAL_ERROR "${ARCH}: import not bound to ${system}:${entry}")
  endif()
  list(APPEND imports ${CMAKE_MATCH_1})
endforeach()

macho(commands --private-headers)
if(commands MATCHES "LC_BUILD_VERSION[^\n]*\n[^\n]*\n[^\n]*platform macos\n[^\n]*\n +minos ([0-9.]+)")
  set(minos ${CMAKE_MATCH_1})
elseif(commands MATCHES "LC_VERSION_MIN_MACOSX\n[^\n]*\n +version ([0-9.]+)")
  set(minos ${CMAKE_MATCH_1})
else()
  message(FATAL_ERROR "${ARCH}: no minimum macOS version in the load commands")
endif()
if(NOT minos VERSION_EQUAL MINOS)
  message(FATAL_ERROR "${ARCH}: minimum macOS ${minos}, expected ${MINOS}")
endif()
if(ARCH STREQUAL "arm64" AND NOT commands MATCHES "LC_CODE_SIGNATURE")
  message(FATAL_ERROR "arm64: no code signature (Apple silicon loads only signed code)")
endif()

list(REMOVE_DUPLICATES imports)
list(SORT imports)
message(STATUS "${ARCH}: bundle, minimum macOS ${minos}, exports [${exports}], imports from ${system}: [${imports}]")
