# Configures the source tree for a Darwin target (without building: there is no
# macOS SDK) and checks the generated steps of the module target: a Mach-O
# bundle at quillfilter.vst3/Contents/MacOS/quillfilter, the exported-symbols
# list holding exactly EXPORTS, no C++ library and no other library, Info.plist
# and PkgInfo copied in. The architectures are left to the compiler (GCC has no
# -arch); the macos preset builds the universal bundle itself.
#   cmake -DSOURCE=.. -DBINARY=.. -DNINJA=.. -DCC=.. -DCXX=.. -DEXPORTS=a,b -P check_darwin_rules.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${BINARY})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -G Ninja -DCMAKE_MAKE_PROGRAM=${NINJA}
          -DCMAKE_SYSTEM_NAME=Darwin -DCMAKE_SYSTEM_PROCESSOR=x86_64 -DCMAKE_OSX_ARCHITECTURES=
          -DCMAKE_C_COMPILER=${CC} -DCMAKE_CXX_COMPILER=${CXX}
          -DCMAKE_C_COMPILER_WORKS=1 -DCMAKE_CXX_COMPILER_WORKS=1
          -DCMAKE_BUILD_TYPE=Release -DQF_BUILD_TESTS=OFF -DQF_BUILD_BENCH=OFF
  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configuring for Darwin failed:\n${out}")
endif()
execute_process(COMMAND ${NINJA} -C ${BINARY} -t commands quillfilter
  OUTPUT_VARIABLE commands RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ninja -t commands quillfilter failed")
endif()
string(REPLACE "\n" ";" lines "${commands}")
set(link "")
foreach(line IN LISTS lines)
  if(line MATCHES " -o quillfilter\\.vst3/Contents/MacOS/quillfilter ")
    set(link "${line}")
  elseif(line MATCHES "entry_windows")
    message(FATAL_ERROR "Windows entry compiled for Darwin: ${line}")
  endif()
endforeach()
if(NOT link)
  message(FATAL_ERROR "no link step for quillfilter.vst3/Contents/MacOS/quillfilter in:\n${commands}")
endif()
foreach(part " -bundle " " -nostdlib\\+\\+ " " -Wl,-exported_symbols_list,[^ ]+ " "entry_posix\\.cpp\\.o"
             "-E copy ${BINARY}/bundle-info/Info\\.plist ${BINARY}/bundle-info/PkgInfo ${BINARY}/quillfilter\\.vst3/Contents/")
  if(NOT link MATCHES "${part}")
    message(FATAL_ERROR "link step lacks '${part}':\n${link}")
  endif()
endforeach()
# The list names exactly the exports, with Mach-O's leading underscore.
string(REGEX MATCH " -Wl,-exported_symbols_list,([^ ]+) " unused "${link}")
set(listFile "${CMAKE_MATCH_1}")
if(NOT IS_ABSOLUTE "${listFile}")
  set(listFile "${BINARY}/${listFile}")
endif()
file(STRINGS "${listFile}" listed)
string(REPLACE "," ";" expected "${EXPORTS}")
list(TRANSFORM expected PREPEND "_")
if(NOT listed STREQUAL expected)
  message(FATAL_ERROR "${listFile} holds [${listed}], expected exactly [${expected}]")
endif()
# Only the system library, which the driver adds by itself.
string(REGEX REPLACE "^: && " "" linkOnly "${link}")
string(REGEX REPLACE " && .*" "" linkOnly "${linkOnly}")
if(linkOnly MATCHES " -l[^ ]+| [^ ]+\\.(a|dylib|tbd)( |$)")
  message(FATAL_ERROR "link step names a library: ${CMAKE_MATCH_0}")
endif()
message(STATUS "Darwin rules: ${linkOnly}")
