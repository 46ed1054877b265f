# Control of check_layer_includes.cmake: a made-up tree below WORK with one
# fault of each kind beside includes that are allowed. The check must fail,
# naming exactly the faults.
#   cmake -DCHECK=<check_layer_includes.cmake> -DWORK=.. -DLAYERS=.. -P check_layer_includes_control.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
set(tree "${WORK}/tree")

# tree_file(PATH TEXT): one file of the made-up tree.
function(tree_file path text)
  file(WRITE "${tree}/${path}" "${text}\n")
endfunction()
tree_file(vst3/types.h "#pragma once\n#include <cstdint>")
tree_file(params/state.h "#pragma once\n#include \"vst3/types.h\"\n#include \"product_config.h\"")
tree_file(processor/allowed.cpp "#include \"processor/allowed.h\"\n#include \"params/state.h\"\n#include <dsp/engine.h>\n#include <cstring>")
tree_file(processor/allowed.h "#pragma once")
tree_file(processor/climbs.cpp "#include \"../factory/factory.h\"")
tree_file(processor/shadow.cpp "#include \"dsp/engine.h\"")
tree_file(processor/dsp/engine.h "#pragma once")
tree_file(processor/angle.cpp "#include <factory/factory.h>")
tree_file(dsp/above.h "#pragma once\n#include \"vst3/types.h\"")
tree_file(dsp/config.cpp "#include \"product_config.h\"")
tree_file(factory/bare.cpp "#include \"factory.h\"")
tree_file(lv2/direct.cpp "#include \"params/state.h\"\n#include \"vst3/types.h\"")

set(expected
  "dsp/above.h: #include \"vst3/types.h\": dsp/ may not use vst3/"
  "dsp/config.cpp: #include \"product_config.h\": dsp/ may not use params/"
  "processor/angle.cpp: #include <factory/factory.h>: processor/ may not use factory/"
  "processor/climbs.cpp: #include \"../factory/factory.h\": leaves the folder it names"
  "processor/shadow.cpp: #include \"dsp/engine.h\": found beside the file (processor/dsp/engine.h) before its layer's folder"
  "factory/bare.cpp: #include \"factory.h\": a quoted include names a layer's folder or generated header"
  "lv2/direct.cpp: #include \"vst3/types.h\": lv2/ may not use vst3/")

execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${tree} -DLAYERS=${LAYERS} -P ${CHECK}
  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
string(REGEX MATCHALL "-- [^\n]*: #include [^\n]*" reported "${out}")
list(TRANSFORM reported REPLACE "^-- " "")
list(SORT reported)
list(SORT expected)
if(rc EQUAL 0 OR NOT reported STREQUAL expected)
  list(JOIN reported "\n  " reported)
  list(JOIN expected "\n  " expected)
  message(FATAL_ERROR "the include check (exit ${rc}) reported\n  ${reported}\nexpected\n  ${expected}\n${out}")
endif()
message(STATUS "layering control: each fault named, nothing else")
