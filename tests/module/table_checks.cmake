# Shared by the table checks of the built module.

# Runs a tool on the module and keeps its output in `var`; stops on failure.
function(read_tool var)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    string(JOIN " " command ${ARGN})
    message(FATAL_ERROR "${command} failed (${rc})")
  endif()
  set(${var} "${out}" PARENT_SCOPE)
endfunction()

# Stops with an error unless the names found are exactly those of EXPORTS
# (a,b,...), in any order.
function(expect_exports found)
  list(SORT found)
  string(REPLACE "," ";" expected "${EXPORTS}")
  list(SORT expected)
  if(NOT found STREQUAL expected)
    message(FATAL_ERROR "exports are [${found}], expected exactly [${expected}]")
  endif()
endfunction()
