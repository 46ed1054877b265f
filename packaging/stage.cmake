# Lays out an archive or the installer in cpack's staging folder
# (CMAKE_INSTALL_PREFIX here), with the values of options.cmake:
#   TGZ   quillfilter.vst3 (each Linux architecture the build's bundle carries, and aarch64 where
#         the cross compiler is at hand), quillfilter.lv2 (the build's architecture), presets/,
#         README.md, LICENSE
#   ZIP   quillfilter.vst3 (Windows), VST3 Presets/, README.md, LICENSE
#   NSIS  quillfilter.vst3 (Windows), presets/, README.md, LICENSE, as the installer takes them
# Each presets folder holds <vendor>/<class name>/, laid out as in the user's
# own preset folder. The Windows bundle is built here, by the windows preset, and the
# aarch64 module by the aarch64 preset.
cmake_policy(VERSION 3.25)

# Runs a command in the source tree, quietly; stops the package if it fails.
function(qf_run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${QF_SOURCE_DIR}" RESULT_VARIABLE status
                  OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${output}\n${CPACK_GENERATOR} package: '${command}' failed")
  endif()
endfunction()

# The -j option for the Windows build: as many jobs as the caller's JOBS, if it sets them.
set(jobs "")
if(DEFINED ENV{JOBS})
  set(jobs -j $ENV{JOBS})
endif()

# The build folder of a configure preset, as CMakePresets.json names it.
function(qf_preset_binary_dir preset out)
  file(READ "${QF_SOURCE_DIR}/CMakePresets.json" presets)
  string(JSON count LENGTH "${presets}" configurePresets)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON name GET "${presets}" configurePresets ${i} name)
    if(name STREQUAL preset)
      string(JSON dir GET "${presets}" configurePresets ${i} binaryDir)
      string(REPLACE "\${sourceDir}" "${QF_SOURCE_DIR}" dir "${dir}")
      set(${out} "${dir}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "${CPACK_GENERATOR} package: no configure preset '${preset}' in CMakePresets.json")
endfunction()

# Configures a preset's build and builds the targets named.
function(qf_build_preset preset)
  qf_run("${QF_CMAKE_COMMAND}" --preset ${preset})
  qf_run("${QF_CMAKE_COMMAND}" --build --preset ${preset} ${jobs} --target ${ARGN})
endfunction()

set(stage "${CMAKE_INSTALL_PREFIX}")
set(bundle "${stage}/${QF_BUNDLE_NAME}")
file(REMOVE_RECURSE "${bundle}")

if(CPACK_GENERATOR STREQUAL "TGZ")
  file(COPY "${QF_BUNDLE_DIR}/" DESTINATION "${bundle}" USE_SOURCE_PERMISSIONS)
  if(NOT EXISTS "${bundle}/Contents/aarch64-linux" AND QF_AARCH64_CXX AND QF_AARCH64_QEMU)
    qf_build_preset(aarch64 quillfilter)
    qf_preset_binary_dir(aarch64 aarch64_build)
    file(COPY "${aarch64_build}/${QF_BUNDLE_NAME}/Contents/aarch64-linux" DESTINATION "${bundle}/Contents"
         USE_SOURCE_PERMISSIONS)
  endif()
  # An LV2 bundle names one library for its plug-in, so it carries one
  # architecture: the build's.
  get_filename_component(lv2_bundle "${QF_LV2_BUNDLE_DIR}" NAME)
  file(REMOVE_RECURSE "${stage}/${lv2_bundle}")
  file(COPY "${QF_LV2_BUNDLE_DIR}/" DESTINATION "${stage}/${lv2_bundle}" USE_SOURCE_PERMISSIONS)
  set(presets presets)
else()
  qf_build_preset(windows quillfilter qf_moduleinfo_json)
  qf_preset_binary_dir(windows windows_build)
  if(NOT EXISTS "${windows_build}/${QF_BUNDLE_NAME}/Contents/Resources/moduleinfo.json")
    message(FATAL_ERROR "${CPACK_GENERATOR} package: the Windows bundle has no moduleinfo.json "
                        "(the windows preset writes it under wine, with its tests enabled)")
  endif()
  file(COPY "${windows_build}/${QF_BUNDLE_NAME}/" DESTINATION "${bundle}")
  if(CPACK_GENERATOR STREQUAL "ZIP")
    set(presets "VST3 Presets")
  else()
    set(presets presets)
  endif()
endif()

if(EXISTS "${QF_PRESETS_DIR}")
  file(COPY "${QF_PRESETS_DIR}/" DESTINATION "${stage}/${presets}")
endif()
file(COPY "${QF_SOURCE_DIR}/README.md" "${QF_SOURCE_DIR}/LICENSE" DESTINATION "${stage}")
