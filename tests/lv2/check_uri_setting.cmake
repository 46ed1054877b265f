# Checks the plug-in URI setting: it follows the vendor's address until it is
# set, keeps a value that was set, follows again once set empty, and refuses a URI that cannot stand in a
# Turtle IRI or a C string. Configures a build folder of the tree (nothing
# built) again and again.
#   cmake -DSOURCE=.. -DBINARY=.. -DGENERATOR=.. -DMAKE_PROGRAM=.. -DCC=.. -DCXX=.. -P check_uri_setting.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${BINARY}")

# configure(<expected result: ok or refused> <cmake -D arguments>...)
function(configure expected)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -G ${GENERATOR} -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}
            -DCMAKE_C_COMPILER=${CC} -DCMAKE_CXX_COMPILER=${CXX} -DQF_BUILD_TESTS=OFF -DQF_BUILD_BENCH=OFF
            ${ARGN}
    OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
  if(expected STREQUAL "ok" AND NOT rc EQUAL 0)
    message(FATAL_ERROR "configuring with [${ARGN}] failed:\n${out}")
  elseif(expected STREQUAL "refused" AND (rc EQUAL 0 OR NOT out MATCHES "QF_LV2_URI"))
    message(FATAL_ERROR "configuring with [${ARGN}] was not refused for its URI:\n${out}")
  endif()
endfunction()

function(expect_uri uri)
  file(STRINGS "${BINARY}/CMakeCache.txt" line REGEX "^QF_LV2_URI:STRING=")
  if(NOT line STREQUAL "QF_LV2_URI:STRING=${uri}")
    message(FATAL_ERROR "the URI is [${line}], expected [${uri}]")
  endif()
endfunction()

configure(ok)
expect_uri("https://quenmark.example/quillfilter")
configure(ok -DQF_VENDOR_URL=https://vendor.example/filters/q)
expect_uri("https://vendor.example/filters/q")
configure(ok -DQF_LV2_URI=urn:quenmark:quillfilter)
configure(ok -DQF_VENDOR_URL=https://later.example/)
expect_uri("urn:quenmark:quillfilter")
configure(ok -DQF_LV2_URI=)
expect_uri("https://later.example/")

foreach(bad "https://a.example/x y" "https://a.example/x#1" "https://a.example/\"x" "https://a.example/<x>"
        "https://a.example/x\\y" "https://a.example/{x}" "no-scheme" "https:")
  configure(refused "-DQF_LV2_URI=${bad}")
  message(STATUS "refused: [${bad}]")
endforeach()
