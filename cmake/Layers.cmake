# The layers of the product's code: each folder of the module's sources and
# the folders its code may include from. The table at the end is the rule; the
# build enforces it.
#
# Each layer gets an include folder of its own in the build tree,
# QF_LAYERS_DIR/<layer>, that holds a link to the layer's source folder (and to
# the generated headers that belong to it) and nothing else. The layer's
# interface target qf_layer_<layer> names that folder and links the interface
# targets of the layers it uses, so a product target linking its layer's
# interface sees the folders of its layer and of the layers below, and nothing
# else: an include of any other folder fails to compile. The repository root is
# on no product target's include path. What a layer includes directly, and
# that no include is found beside the including file instead, is checked by
# tests/layering.
#
# qf_layer(NAME [USES LAYER ...] [HEADERS FILE ...])
#   USES     the layers whose headers NAME's code includes directly
#   HEADERS  generated headers that belong to NAME (included by their bare name)
set(QF_LAYERS_DIR "${CMAKE_BINARY_DIR}/layers")

function(qf_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "USES;HEADERS")
  set(dir "${QF_LAYERS_DIR}/${name}")
  file(REMOVE_RECURSE "${dir}")
  file(MAKE_DIRECTORY "${dir}")
  file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${name}" "${dir}/${name}" SYMBOLIC)
  set(headers "")
  foreach(header IN LISTS arg_HEADERS)
    get_filename_component(file "${header}" NAME)
    file(CREATE_LINK "${header}" "${dir}/${file}" SYMBOLIC)
    list(APPEND headers "${file}")
  endforeach()
  add_library(qf_layer_${name} INTERFACE)
  target_include_directories(qf_layer_${name} INTERFACE "${dir}")
  foreach(used IN LISTS arg_USES)
    if(NOT TARGET qf_layer_${used})
      message(FATAL_ERROR "layer ${name} uses ${used}, which is not a layer above it in the table")
    endif()
    target_link_libraries(qf_layer_${name} INTERFACE qf_layer_${used})
  endforeach()
  # name:used,...:header,... for the include check of tests/layering.
  list(JOIN arg_USES "," uses)
  list(JOIN headers "," headers)
  set_property(GLOBAL APPEND PROPERTY QF_LAYERS "${name}:${uses}:${headers}")
endfunction()

# Each layer after the layers it uses.
qf_layer(vst3)
qf_layer(dsp)
qf_layer(params USES vst3 HEADERS "${CMAKE_BINARY_DIR}/generated/product_config.h")
qf_layer(processor USES params dsp vst3)
qf_layer(controller USES params dsp vst3)
qf_layer(factory USES processor controller params dsp vst3)
qf_layer(module USES factory processor controller params dsp vst3)
# The LV2 plug-in: the engine and the parameters (whose headers bring vst3/'s).
qf_layer(lv2 USES dsp params)
