# Checks that the module's own objects call nothing of the C++ runtime library
# (operator new/delete, exception, guard or type-info support, compiled std::
# code): every C++ symbol they use is defined among them. That is what lets the
# macOS bundle link with the system library alone, and keeps libstdc++ out of
# the Linux and Windows modules.
#   cmake -DNM=<nm> -DOBJECTS=<a.o|b.o|...> -P check_no_cxx_runtime.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/table_checks.cmake)
object_list(objects)
execute_process(COMMAND ${NM} --defined-only ${objects} OUTPUT_VARIABLE defined RESULT_VARIABLE rc1)
execute_process(COMMAND ${NM} --undefined-only ${objects} OUTPUT_VARIABLE undefined RESULT_VARIABLE rc2)
if(NOT rc1 EQUAL 0 OR NOT rc2 EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${objects}")
endif()
string(REGEX MATCHALL "[^ \n]+\n" definedNames "${defined}")
string(REPLACE "\n" "" definedNames "${definedNames}")
string(REGEX MATCHALL " U [^ \n]+" undefinedNames "${undefined}")
string(REPLACE " U " "" undefinedNames "${undefinedNames}")
list(REMOVE_DUPLICATES undefinedNames)
set(found "")
foreach(name IN LISTS undefinedNames)
  if(name MATCHES "^(_Z|__cxa_|__gxx_personality|_Unwind_)" AND NOT name IN_LIST definedNames)
    list(APPEND found ${name})
  endif()
endforeach()
if(found)
  message(FATAL_ERROR "the module's objects use the C++ runtime: ${found}")
endif()
list(LENGTH objects count)
message(STATUS "${count} objects, no C++ runtime references")
