# The pictures README.md and docs/ show are what the build draws: draws them
# with tools/pictures.sh --draw into OUT and compares each SVG, byte for byte,
# with the committed one in docs/images. A difference means the plots or the
# filter moved: run tools/pictures.sh and commit the pictures it writes.
#   cmake -DSOURCE=<tree> -DQUILLRENDER=<program> -DBUNDLE=<quillfilter.vst3> -DOUT=<folder>
#         -P check_pictures.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${OUT}")
execute_process(COMMAND bash "${SOURCE}/tools/pictures.sh" --draw "${QUILLRENDER}" "${BUNDLE}" "${OUT}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "tools/pictures.sh --draw failed (${rc}):\n${output}")
endif()
file(GLOB drawn RELATIVE "${OUT}" "${OUT}/*.svg")
file(GLOB committed RELATIVE "${SOURCE}/docs/images" "${SOURCE}/docs/images/*.svg")
if(NOT drawn STREQUAL committed)
  message(FATAL_ERROR "docs/images holds ${committed}, the build draws ${drawn}: run tools/pictures.sh")
endif()
foreach(name IN LISTS drawn)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${OUT}/${name}" "${SOURCE}/docs/images/${name}"
                  RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "docs/images/${name} differs from what the build draws (${OUT}/${name}): "
                        "run tools/pictures.sh and commit the pictures")
  endif()
endforeach()
message(STATUS "docs/images: ${drawn} as the build draws them")
