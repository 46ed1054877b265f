# Release packages, made by CPack from the release build into <build>/packages
# (`cmake --build --preset release --target package`):
#   quillfilter_<version>_amd64.deb         the plug-in: bundle and factory presets
#   quillfilter-lv2_<version>_amd64.deb     the LV2 edition: its bundle (presets inside)
#   quillfilter-tools_<version>_amd64.deb   quillrender and quillsignal, with man pages
#   quillfilter-<version>-linux.tar.gz      the VST 3 bundle, with every Linux architecture it was built
#                                           with, and the LV2 bundle
#   quillfilter-<version>-windows-x64.zip   the windows preset's bundle
#   quillfilter-<version>-windows-x64-setup.exe
# The archives and the installer also hold the presets, README and LICENSE.
# packaging/options.cmake.in sets what differs between them; the Windows ones
# build the windows preset's module first (packaging/stage.cmake).
if(NOT QF_PLATFORM STREQUAL "linux" OR CMAKE_CROSSCOMPILING)
  return()
endif()

# Install rules that name no component belong to the plug-in's package.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME plugin)

set(QF_PACKAGING_DIR "${PROJECT_SOURCE_DIR}/packaging")
set(QF_PACKAGE_FILES_DIR "${CMAKE_BINARY_DIR}/package-files")
set(QF_VENDOR_NAME Quenmark)
find_program(QF_HELP2MAN help2man)
find_program(QF_GZIP gzip)
find_program(QF_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(QF_MAKENSIS makensis)
# With the aarch64 cross compiler and qemu at hand, the Linux archive carries
# the aarch64 module too (built by the aarch64 preset when the bundle lacks it).
find_program(QF_AARCH64_CXX aarch64-linux-gnu-g++)
find_program(QF_AARCH64_QEMU qemu-aarch64)

# Debian's copyright file: the holder and the text of LICENSE, the one copy of
# the license that every package reads.
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" QF_LICENSE_TEXT)
if(NOT QF_LICENSE_TEXT MATCHES "^Copyright \\(c\\) ([^\n]+)\n\n(.*[^\n])\n*$")
  message(FATAL_ERROR "LICENSE: expected 'Copyright (c) YEAR HOLDER', an empty line, then the terms")
endif()
set(QF_COPYRIGHT_HOLDER "${CMAKE_MATCH_1}")
# The terms as a field's continuation: each line indented by one space, an empty one as " .".
string(REPLACE "\n" "\n " QF_LICENSE_TEXT " ${CMAKE_MATCH_2}")
while(QF_LICENSE_TEXT MATCHES "\n \n")
  string(REPLACE "\n \n" "\n .\n" QF_LICENSE_TEXT "${QF_LICENSE_TEXT}")
endwhile()
# The machine-readable format names itself by its address; Debian's own
# packaging tools carry it in their copyright file.
set(QF_COPYRIGHT_FORMAT "")
if(EXISTS /usr/share/doc/dpkg-dev/copyright)
  file(STRINGS /usr/share/doc/dpkg-dev/copyright QF_COPYRIGHT_FORMAT REGEX "^Format: " LIMIT_COUNT 1)
  string(REPLACE "Format: " "" QF_COPYRIGHT_FORMAT "${QF_COPYRIGHT_FORMAT}")
endif()
configure_file("${QF_PACKAGING_DIR}/copyright.in" "${QF_PACKAGE_FILES_DIR}/copyright" @ONLY)

# The changelog, in Debian's format; its latest entry names the release.
configure_file("${QF_PACKAGING_DIR}/changelog.in" "${QF_PACKAGE_FILES_DIR}/changelog" @ONLY)
file(STRINGS "${QF_PACKAGE_FILES_DIR}/changelog" QF_CHANGELOG_LINES)
list(GET QF_CHANGELOG_LINES 0 QF_CHANGELOG_HEAD)
string(REGEX REPLACE "^[^ ]+ \\(([^)]*)\\).*" "\\1" QF_CHANGELOG_VERSION "${QF_CHANGELOG_HEAD}")
list(FILTER QF_CHANGELOG_LINES INCLUDE REGEX "^ -- ")
list(GET QF_CHANGELOG_LINES 0 QF_CHANGELOG_DATE)
string(REGEX REPLACE "^ -- .*>  " "" QF_CHANGELOG_DATE "${QF_CHANGELOG_DATE}")
# Generated pages carry the release's date, not the build's.
execute_process(COMMAND date -u -d "${QF_CHANGELOG_DATE}" +%s
  OUTPUT_VARIABLE QF_RELEASE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE QF_DATE_STATUS)
if(NOT QF_DATE_STATUS EQUAL 0)
  message(FATAL_ERROR "packaging/changelog.in: unreadable date '${QF_CHANGELOG_DATE}' in the latest entry")
endif()

# Compressed as Debian wants them: the changelog and the tools' man pages
# (made from their --help).
set(QF_PACKAGE_BUILT_FILES "${QF_PACKAGE_FILES_DIR}/changelog.gz")
add_custom_command(OUTPUT "${QF_PACKAGE_FILES_DIR}/changelog.gz"
  COMMAND "${QF_GZIP}" -9nkf "${QF_PACKAGE_FILES_DIR}/changelog"
  DEPENDS "${QF_PACKAGE_FILES_DIR}/changelog"
  VERBATIM)
set(QF_TOOL_SUMMARY_quillrender "filter audio files through the quillfilter VST 3 plug-in")
set(QF_TOOL_SUMMARY_quillsignal "write test signals for quillrender")
# Only where the tools are built: a build of the module alone still configures.
set(QF_PACKAGED_TOOLS "")
if(QF_BUILD_TOOLS)
  set(QF_PACKAGED_TOOLS quillrender quillsignal)
endif()
foreach(tool IN LISTS QF_PACKAGED_TOOLS)
  set(page "${QF_PACKAGE_FILES_DIR}/${tool}.1")
  add_custom_command(OUTPUT "${page}.gz"
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${QF_RELEASE_EPOCH}
            "${QF_HELP2MAN}" --no-info --section=1 --source=${QF_VENDOR_NAME}
            "--version-string=${PROJECT_VERSION}" "--name=${QF_TOOL_SUMMARY_${tool}}" --output=${page}
            "$<TARGET_FILE:${tool}>"
    COMMAND "${QF_GZIP}" -9nf "${page}"
    DEPENDS ${tool}
    COMMENT "Writing the man page of ${tool}"
    VERBATIM)
  list(APPEND QF_PACKAGE_BUILT_FILES "${page}.gz")
  list(APPEND QF_MAN_PAGES "${page}.gz")
endforeach()
if(QF_HELP2MAN AND QF_GZIP)
  add_custom_target(qf_package_files ALL DEPENDS ${QF_PACKAGE_BUILT_FILES})
else()
  message(STATUS "Packages: help2man or gzip not found (tools/packages/packaging.txt); the package target will stop")
endif()

# What only the packages install (a plain `cmake --install` leaves them out):
# documents, man pages and the tools.
foreach(component plugin tools lv2)
  set(package quillfilter)
  if(NOT component STREQUAL "plugin")
    set(package quillfilter-${component})
  endif()
  install(FILES "${QF_PACKAGE_FILES_DIR}/copyright" "${QF_PACKAGE_FILES_DIR}/changelog.gz"
          DESTINATION share/doc/${package} COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()
if(QF_PACKAGED_TOOLS)
  install(PROGRAMS "$<TARGET_FILE:quillrender>" "$<TARGET_FILE:quillsignal>"
          DESTINATION bin COMPONENT tools EXCLUDE_FROM_ALL)
  install(FILES ${QF_MAN_PAGES} DESTINATION share/man/man1 COMPONENT tools EXCLUDE_FROM_ALL)
endif()

set(CPACK_PACKAGE_NAME quillfilter)
set(CPACK_PACKAGE_VENDOR ${QF_VENDOR_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${QF_VENDOR_NAME} <${QF_VENDOR_EMAIL}>")
set(CPACK_PACKAGE_HOMEPAGE_URL "${QF_VENDOR_URL}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_GENERATOR DEB TGZ ZIP NSIS)
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/packages")
set(CPACK_PROJECT_CONFIG_FILE "${QF_PACKAGE_FILES_DIR}/options.cmake")
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Debian packages: one per component.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL plugin tools lv2)
set(CPACK_COMPONENT_TOOLS_DEPENDS plugin)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE quillfilter)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PLUGIN_PACKAGE_NAME quillfilter)
# Each description: the summary line, then the text.
set(CPACK_DEBIAN_PLUGIN_DESCRIPTION "second-order IIR filter VST 3 plug-in
\"Fernstride 2nd-order IIR filter example\" by ${QF_VENDOR_NAME}: a mono VST 3 audio
effect that mixes the input with the lowpass, bandpass and highpass outputs of
one resonant second-order IIR section. Six automatable parameters: cutoff, Q
and the four mixing coefficients. Hosts that scan /usr/lib/vst3 find it; its
factory presets are in /usr/share/vst3/presets.")
set(CPACK_DEBIAN_LV2_PACKAGE_NAME quillfilter-lv2)
# As Debian's own LV2 plug-in packages (x42-plugins, swh-lv2) declare themselves.
set(CPACK_DEBIAN_LV2_PACKAGE_PROVIDES lv2-plugin)
set(CPACK_DEBIAN_LV2_DESCRIPTION "second-order IIR filter LV2 plug-in
\"Fernstride 2nd-order IIR filter example\" by ${QF_VENDOR_NAME}: a mono LV2 audio
effect that mixes the input with the lowpass, bandpass and highpass outputs of
one resonant second-order IIR section, with the same numbers, bit for bit, as
the VST 3 plug-in. Six control ports: cutoff, Q and the four mixing
coefficients, and the factory presets. LV2 hosts (Ardour, Audacity, Qtractor,
ecasound, jalv) find it in /usr/lib/lv2.")
set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME quillfilter-tools)
set(CPACK_DEBIAN_TOOLS_DESCRIPTION "command-line host and test signals for the quillfilter plug-in
quillrender filters audio files (WAV, FLAC, AIFF, ...) through the quillfilter
VST 3 plug-in with any settings and automation, draws its magnitude response
and reads and writes its presets. quillsignal writes sweeps, noise, tones and
impulses to test it with.")

configure_file("${QF_PACKAGING_DIR}/options.cmake.in" "${CPACK_PROJECT_CONFIG_FILE}" @ONLY)
list(APPEND CMAKE_MODULE_PATH "${QF_PACKAGING_DIR}")
include(CPack)
