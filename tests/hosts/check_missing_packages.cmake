# Host tests asked for without what they need: each case configures a fresh
# tree below BINARY with one thing taken away and must stop, naming the Debian
# package(s) that bring it.
#   cmake -DSOURCE=.. -DBINARY=.. -DGENERATOR=.. -DMAKE_PROGRAM=.. -DCC=.. -DCXX=.. -P check_missing_packages.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${BINARY}")
file(MAKE_DIRECTORY "${BINARY}/empty")
set(failed "")

# missing_case(NAME EXPECTED [ENV var=value ...] [ARGS cmake arguments ...])
function(missing_case name expected)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "ENV;ARGS")
  set(tree "${BINARY}/${name}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env HOME=${tree}/home ${arg_ENV}
            ${CMAKE_COMMAND} -S ${SOURCE} -B ${tree} -G ${GENERATOR} -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}
            -DCMAKE_C_COMPILER=${CC} -DCMAKE_CXX_COMPILER=${CXX} -DQF_BUILD_HOST_TESTS=ON -DQF_BUILD_BENCH=OFF
            ${arg_ARGS}
    OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
  string(REGEX REPLACE "[ \n]+" " " flat "${out}")
  if(NOT rc EQUAL 0 AND flat MATCHES "${expected}")
    message(STATUS "${name}: refused as expected")
  else()
    message(STATUS "${name}: FAILED, expected a refusal naming ${expected}; exit ${rc}:\n${out}")
    set(failed "${failed} ${name}" PARENT_SCOPE)
  endif()
endfunction()

set(hint "Install the Debian package\\(s\\)")
missing_case(no_juce_modules "${hint} juce-modules-source-data "
  ARGS -DQF_JUCE_MODULES_DIR=${BINARY}/empty)
# pkg-config finding none of the libraries the JUCE host compiles against.
missing_case(no_juce_libraries
  "${hint} libfreetype-dev libpng-dev libjpeg-dev zlib1g-dev libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev libxrender-dev "
  ENV PKG_CONFIG_LIBDIR=${BINARY}/empty PKG_CONFIG_PATH=)
missing_case(no_ardour "${hint} ardour "
  ARGS -DQF_ARDOUR_SCANNER=${BINARY}/empty/ardour-vst3-scanner)
# The LV2 hosts: jalv, and lv2_validate's own helper from another package.
missing_case(no_jalv "${hint} jalv " ARGS -DQF_LV2_TOOL_jalv=${BINARY}/empty/jalv)
missing_case(no_sord_validate "${hint} sordi " ARGS -DQF_LV2_TOOL_sord_validate=${BINARY}/empty/sord_validate)

if(failed)
  message(FATAL_ERROR "host packages:${failed} not refused as expected")
endif()
