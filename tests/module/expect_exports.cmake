# For the table checks: stops with an error unless the names found are exactly
# those of EXPORTS (a,b,...), in any order.
function(expect_exports found)
  list(SORT found)
  string(REPLACE "," ";" expected "${EXPORTS}")
  list(SORT expected)
  if(NOT found STREQUAL expected)
    message(FATAL_ERROR "exports are [${found}], expected exactly [${expected}]")
  endif()
endfunction()
