# One Linux bundle for both architectures: with QF_AARCH64_BUILD_DIR naming a
# built aarch64 tree (the aarch64 preset's build/aarch64), its module joins
# this build's bundle as Contents/aarch64-linux/quillfilter.so, beside
# x86_64-linux/, and is installed and packaged with it.
set(QF_AARCH64_BUILD_DIR "" CACHE PATH "Built aarch64 Linux tree whose module joins this build's bundle")
if(NOT QF_AARCH64_BUILD_DIR)
  return()
endif()
if(NOT QF_PLATFORM STREQUAL "linux" OR NOT QF_BUNDLE_ARCH_DIR STREQUAL "x86_64-linux")
  message(FATAL_ERROR "QF_AARCH64_BUILD_DIR joins an aarch64 module to an x86-64 Linux bundle; this build is ${QF_BUNDLE_ARCH_DIR}")
endif()
set(QF_AARCH64_MODULE "${QF_AARCH64_BUILD_DIR}/quillfilter.vst3/Contents/aarch64-linux/quillfilter.so")
set(QF_AARCH64_BUNDLE_COPY "${QF_BUNDLE_DIR}/Contents/aarch64-linux/quillfilter.so")
# Ninja stops with "missing and no known rule" while the aarch64 tree is unbuilt.
add_custom_command(OUTPUT "${QF_AARCH64_BUNDLE_COPY}"
  COMMAND ${CMAKE_COMMAND} -E copy "${QF_AARCH64_MODULE}" "${QF_AARCH64_BUNDLE_COPY}"
  DEPENDS "${QF_AARCH64_MODULE}"
  COMMENT "Adding the aarch64 module to the bundle"
  VERBATIM)
add_custom_target(qf_bundle_aarch64 ALL DEPENDS "${QF_AARCH64_BUNDLE_COPY}")
