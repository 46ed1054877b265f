# The vendor's addresses through the project's own configure: values that do
# not fit the host's fields are refused, naming the setting, and values exactly
# at the limits configure and compile the factory (whose static_asserts hold
# the same limits). Everything is written below BINARY.
#   cmake -DSOURCE=.. -DBINARY=.. -DGENERATOR=.. -DMAKE_PROGRAM=.. -DCC=.. -DCXX=.. -P check_vendor_settings.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${BINARY}")

function(configure_case name)
  set(tree "${BINARY}/${name}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env HOME=${tree}/home
            ${CMAKE_COMMAND} -S ${SOURCE} -B ${tree} -G ${GENERATOR} -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}
            -DCMAKE_C_COMPILER=${CC} -DCMAKE_CXX_COMPILER=${CXX}
            -DQF_BUILD_TESTS=OFF -DQF_BUILD_BENCH=OFF ${ARGN}
    OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
  set(out "${out}" PARENT_SCOPE)
  set(rc "${rc}" PARENT_SCOPE)
endfunction()

string(REPEAT "u" 255 url255)
string(REPEAT "e" 127 email127)
# An address exactly 255 bytes long that is still a URI, as the LV2 URI follows it.
string(REPEAT "u" 247 path247)

configure_case(url_too_long "-DQF_VENDOR_URL=https://${url255}")
if(rc EQUAL 0 OR NOT out MATCHES "QF_VENDOR_URL is 263 bytes long; the host's field holds at most 255")
  message(FATAL_ERROR "a 263-byte QF_VENDOR_URL was not refused (exit ${rc}):\n${out}")
endif()
configure_case(email_too_long "-DQF_VENDOR_EMAIL=${email127}e")
if(rc EQUAL 0 OR NOT out MATCHES "QF_VENDOR_EMAIL is 128 bytes long; the host's field holds at most 127")
  message(FATAL_ERROR "a 128-byte QF_VENDOR_EMAIL was not refused (exit ${rc}):\n${out}")
endif()
configure_case(email_quote "-DQF_VENDOR_EMAIL=support\"@quenmark.example")
if(rc EQUAL 0 OR NOT out MATCHES "QF_VENDOR_EMAIL holds a \" or a \\\\")
  message(FATAL_ERROR "a QF_VENDOR_EMAIL with a quote was not refused (exit ${rc}):\n${out}")
endif()

configure_case(at_limits "-DQF_VENDOR_URL=https://${path247}" "-DQF_VENDOR_EMAIL=${email127}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "values at the limits were refused (exit ${rc}):\n${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY}/at_limits --target qf_factory
  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the factory did not compile with values at the limits:\n${out}")
endif()
message(STATUS "vendor settings: too long and quoted values refused, values at the limits built")

# The module alone, without the host-side tools: the packaging rules name the
# tools only where they are built.
configure_case(module_alone "-DQF_BUILD_TOOLS=OFF")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configuring without the tools failed (exit ${rc}):\n${out}")
endif()
message(STATUS "a build of the module alone configures")
