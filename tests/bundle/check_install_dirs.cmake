# Checks where installing puts the bundle, the factory presets and the LV2
# bundle. A build folder of the tree (tests and benchmarks off, nothing built)
# holds a stand-in of each; it is configured with CMake's default prefix, then again
# with -DCMAKE_INSTALL_PREFIX=/usr and with folders named explicitly, and
# installed each time with DESTDIR and HOME in a fresh temporary folder. Every
# file below that folder must be one expected, and every expected one there.
#   cmake -DSOURCE=.. -DBINARY=.. -DGENERATOR=.. -DMAKE_PROGRAM=.. -DCC=.. -DCXX=.. -P check_install_dirs.cmake
cmake_minimum_required(VERSION 3.25)
set(work "${BINARY}/runs")
file(REMOVE_RECURSE "${BINARY}")

set(bundle quillfilter.vst3/Contents/arch/quillfilter.so)
set(preset "Quenmark/Class name/Preset.vstpreset")
set(lv2 quillfilter.lv2/quillfilter.so quillfilter.lv2/manifest.ttl)

function(configure_tree)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env HOME=${work}/configure-home
            ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -G ${GENERATOR} -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}
            -DCMAKE_C_COMPILER=${CC} -DCMAKE_CXX_COMPILER=${CXX} -DQF_BUILD_TESTS=OFF -DQF_BUILD_BENCH=OFF ${ARGN}
    OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "configuring with [${ARGN}] failed:\n${out}")
  endif()
endfunction()

# install_case(NAME name ARGS <cmake --install arguments> EXPECT <files>)
# Installs with DESTDIR=<case>/dest, so that nothing can land outside the
# case's folder whatever the rules do, and HOME=<case>/home. "@" in ARGS
# stands for the case's folder, in EXPECT for that folder below DESTDIR.
function(install_case)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME" "ARGS;EXPECT")
  set(root "${work}/${arg_NAME}")
  file(MAKE_DIRECTORY "${root}")
  list(TRANSFORM arg_ARGS REPLACE "^@" "${root}")
  # The folders whose rules install the two bundles and the presets.
  foreach(part module lv2)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${root}/dest HOME=${root}/home
              ${CMAKE_COMMAND} --install ${BINARY}/${part} ${arg_ARGS}
      OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${arg_NAME}: install of ${part} failed:\n${out}")
    endif()
  endforeach()
  file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE "${root}/dest" "${root}/*")
  list(SORT found)
  set(expected ${arg_EXPECT})
  list(TRANSFORM expected REPLACE "^@/" "${root}/")
  list(TRANSFORM expected REPLACE "^/" "")
  list(SORT expected)
  if(NOT found STREQUAL expected)
    message(FATAL_ERROR "${arg_NAME}: installed\n  ${found}\nexpected\n  ${expected}\n${out}")
  endif()
  message(STATUS "${arg_NAME}: ${found}")
endfunction()

configure_tree()
file(WRITE "${BINARY}/${bundle}" "module")
file(WRITE "${BINARY}/presets/${preset}" "preset")
foreach(file IN LISTS lv2)
  file(WRITE "${BINARY}/${file}" "lv2")
endforeach()
# The LV2 bundle's files below a folder, for EXPECT.
function(lv2_in folder out)
  list(TRANSFORM lv2 PREPEND "${folder}/" OUTPUT_VARIABLE files)
  set(${out} ${files} PARENT_SCOPE)
endfunction()
lv2_in("@/home/.lv2" lv2_home)
lv2_in("@/prefix/lib/lv2" lv2_prefix)

# CMake's default prefix: the user's folders, unless a prefix comes with the
# install, even one equal to the default.
install_case(NAME default ARGS EXPECT "@/home/.vst3/${bundle}" "@/home/.vst3/presets/${preset}" ${lv2_home})
install_case(NAME default-prefix ARGS --prefix @/prefix
  EXPECT "@/prefix/lib/vst3/${bundle}" "@/prefix/share/vst3/presets/${preset}" ${lv2_prefix})
lv2_in("/usr/local/lib/lv2" lv2_usr_local)
install_case(NAME default-prefix-usr-local ARGS --prefix /usr/local
  EXPECT "/usr/local/lib/vst3/${bundle}" "/usr/local/share/vst3/presets/${preset}" ${lv2_usr_local})

# The same folder configured again with a packager's prefix.
configure_tree(-DCMAKE_INSTALL_PREFIX=/usr)
lv2_in("/usr/lib/lv2" lv2_usr)
install_case(NAME usr ARGS EXPECT "/usr/lib/vst3/${bundle}" "/usr/share/vst3/presets/${preset}" ${lv2_usr})
install_case(NAME usr-prefix ARGS --prefix @/prefix
  EXPECT "@/prefix/lib/vst3/${bundle}" "@/prefix/share/vst3/presets/${preset}" ${lv2_prefix})

# Folders named explicitly win over the prefix: an absolute one as it is, a
# relative one below the prefix.
configure_tree(-DQF_VST3_INSTALL_DIR=/opt/named -DQF_PRESET_INSTALL_DIR=presets-here -DQF_LV2_INSTALL_DIR=lv2-here)
lv2_in("@/prefix/lv2-here" lv2_named)
install_case(NAME explicit ARGS --prefix @/prefix
  EXPECT "/opt/named/${bundle}" "@/prefix/presets-here/${preset}" ${lv2_named})

# Back to the folders that follow the prefix; without presets in the build
# folder only the bundle installs.
configure_tree(-DQF_VST3_INSTALL_DIR= -DQF_PRESET_INSTALL_DIR= -DQF_LV2_INSTALL_DIR=)
file(REMOVE_RECURSE "${BINARY}/presets")
install_case(NAME no-presets ARGS --prefix @/prefix EXPECT "@/prefix/lib/vst3/${bundle}" ${lv2_prefix})
