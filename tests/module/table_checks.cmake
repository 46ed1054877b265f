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

# Stops with an error unless the names found are exactly those of `expected`
# (a,b,...), in any order; `what` names them in the message.
function(expect_exactly what found expected)
  list(SORT found)
  string(REPLACE "," ";" expected "${expected}")
  list(SORT expected)
  if(NOT found STREQUAL expected)
    message(FATAL_ERROR "${what} are [${found}], expected exactly [${expected}]")
  endif()
endfunction()

# The same for the exports and EXPORTS.
function(expect_exports found)
  expect_exactly(exports "${found}" "${EXPORTS}")
endfunction()

# The object files named by OBJECTS (a.o|b.o|...) as a list in `var`; stops if none.
function(object_list var)
  string(REPLACE "|" ";" objects "${OBJECTS}")
  list(REMOVE_ITEM objects "")
  if(NOT objects)
    message(FATAL_ERROR "no object files given")
  endif()
  set(${var} "${objects}" PARENT_SCOPE)
endfunction()
