# Checks that the module's own objects hold no fused multiply-add instruction
# (x86 FMA3/FMA4, AArch64 scalar and vector forms): the filter's results are
# specified for separately rounded products and sums.
#   cmake -DOBJDUMP=<objdump> [-DOBJDUMP_OPTIONS=--arch=all] -DOBJECTS=<a.o|b.o|...>
#         -P check_no_fused_multiply_add.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/table_checks.cmake)
object_list(objects)
read_tool(code ${OBJDUMP} ${OBJDUMP_OPTIONS} -d --no-show-raw-insn ${objects})
if(NOT code MATCHES "\n +[0-9a-f]+:\t")
  message(FATAL_ERROR "${OBJDUMP} -d shows no instructions in ${objects}")
endif()
string(REGEX MATCHALL "\n +[0-9a-f]+:\t(v?fn?m(add|sub)[a-z0-9]*|fml[as])[ \t.][^\n]*" fused "${code}")
if(fused)
  string(REPLACE ";" "" fused "${fused}")
  message(FATAL_ERROR "fused multiply-add in the module's objects:${fused}")
endif()
list(LENGTH objects count)
message(STATUS "${count} objects, no fused multiply-add")
