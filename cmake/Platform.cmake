# The facts that differ between the target platforms, one entry per platform.
# The rest of the build (module/, tests/, tools/) takes them from here, as the
# QF_<KEY> variables of the platform being built.
#
#   BUNDLE_ARCH_DIR    folder below the bundle's Contents that holds the module
#   MODULE_SUFFIX      the module file's extension
#   MODULE_TYPE        SHARED, or MODULE for a Mach-O bundle (loadable, not linkable)
#   ENTRY_SOURCE       the entry and exit functions, a file of module/
#   EXTRA_SOURCES      further files of module/ the platform needs
#   EXPORTS            the module's exported symbols, as the sources name them
#   EXPORTS_BY         how the linker learns them: version-script, symbols-list,
#                      or marks (the export marks in the sources alone)
#   LINK_OPTIONS       link options of the module
#   LINK_LIBRARIES     libraries the module links besides the compiler's defaults
#   CONTENTS_FILES     built files copied into the bundle's Contents folder
#   SINGLE_FILE        where a copy of the module in the older single-file form goes
#   VST3_USER_DIR      the user's VST 3 folder: environment variable, folder below it
#   VST3_PREFIX_DIR    the VST 3 folder below an install prefix
#   VST3_SYSTEM_DIRS   the system's VST 3 folders, where a tool looks for the bundle last
#   PRESET_USER_DIR    the user's VST 3 preset folder: environment variable, folder below it
#   PRESET_PREFIX_DIR  the VST 3 preset folder below an install prefix
#   LV2_USER_DIR       the user's LV2 folder: environment variable, folder below it
#                      (empty: no LV2 bundle on this platform)
#   LV2_PREFIX_DIR     the LV2 folder below an install prefix
set(QF_PLATFORM_KEYS BUNDLE_ARCH_DIR MODULE_SUFFIX MODULE_TYPE ENTRY_SOURCE EXTRA_SOURCES EXPORTS EXPORTS_BY
    LINK_OPTIONS LINK_LIBRARIES CONTENTS_FILES SINGLE_FILE VST3_USER_DIR VST3_PREFIX_DIR VST3_SYSTEM_DIRS
    PRESET_USER_DIR PRESET_PREFIX_DIR LV2_USER_DIR LV2_PREFIX_DIR)

# Records one platform's entry as QF_<platform>_<KEY>.
function(qf_platform name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "${QF_PLATFORM_KEYS}")
  foreach(key IN LISTS QF_PLATFORM_KEYS)
    set(QF_${name}_${key} "${arg_${key}}" PARENT_SCOPE)
  endforeach()
endfunction()

if(WIN32)
  set(QF_PLATFORM windows)
elseif(APPLE)
  set(QF_PLATFORM macos)
else()
  set(QF_PLATFORM linux)
endif()

set(QF_MODULE_NAME quillfilter)
set(QF_BUNDLE_DIR "${CMAKE_BINARY_DIR}/${QF_MODULE_NAME}.vst3")
# The macOS bundle's Info.plist and PkgInfo are made on every platform, into
# this folder, so that their contents can be checked anywhere.
set(QF_BUNDLE_INFO_DIR "${CMAKE_BINARY_DIR}/bundle-info")
set(QF_BUNDLE_IDENTIFIER com.quenmark.quillfilter)
# The LV2 bundle, beside the VST 3 one, where the platform has one.
set(QF_LV2_BUNDLE_DIR "${CMAKE_BINARY_DIR}/${QF_MODULE_NAME}.lv2")

# Clang's sanitizer runtimes live in the host executable, so a sanitized clang
# module has undefined runtime symbols by design.
if(QF_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(QF_NO_UNDEFINED "")
else()
  set(QF_NO_UNDEFINED -Wl,--no-undefined)
endif()

# Linux: exactly the entry points and the number parser exported; the C++
# runtime linked statically with its unused parts dropped, so that only libc
# and libm are needed at run time.
qf_platform(linux
  BUNDLE_ARCH_DIR "${CMAKE_SYSTEM_PROCESSOR}-linux"
  MODULE_SUFFIX ".so"
  MODULE_TYPE SHARED
  ENTRY_SOURCE entry_posix.cpp
  EXPORTS GetPluginFactory ModuleEntry ModuleExit TCharToD
  EXPORTS_BY version-script
  LINK_OPTIONS -Wl,--as-needed -static-libstdc++ -static-libgcc ${QF_NO_UNDEFINED}
  LINK_LIBRARIES m
  VST3_USER_DIR HOME .vst3
  # Hosts scan <prefix>/lib/vst3, never a multiarch library folder.
  VST3_PREFIX_DIR lib/vst3
  VST3_SYSTEM_DIRS /usr/lib/vst3 /usr/local/lib/vst3
  PRESET_USER_DIR HOME .vst3/presets
  PRESET_PREFIX_DIR share/vst3/presets
  # Where lilv and the other LV2 hosts look (never a multiarch folder either).
  LV2_USER_DIR HOME .lv2
  LV2_PREFIX_DIR lib/lv2)

# Windows: the exports are the functions marked for export (GetPluginFactory,
# DllMain). The GCC runtimes are linked in statically, so the DLL imports only
# KERNEL32 and the C runtime; exp and log come from the C runtime DLL, whatever
# the host's x87 precision; the debug sections of the mingw start-up objects
# are dropped from release builds. Below a "Program Files" prefix the bundle
# goes to the system folder Common Files\VST3.
qf_platform(windows
  BUNDLE_ARCH_DIR "x86_64-win"
  MODULE_SUFFIX ".vst3"
  MODULE_TYPE SHARED
  ENTRY_SOURCE entry_windows.cpp
  EXTRA_SOURCES crt_math_windows.cpp
  EXPORTS DllMain GetPluginFactory
  EXPORTS_BY marks
  LINK_OPTIONS -static -static-libgcc -static-libstdc++ $<$<CONFIG:Release>:-Wl,--strip-debug>
               -Wl,--wrap=exp -Wl,--wrap=log
  # The older single-file form of the same DLL, for hosts that still look for it.
  SINGLE_FILE "${CMAKE_BINARY_DIR}/single-file/${QF_MODULE_NAME}.vst3"
  VST3_USER_DIR LOCALAPPDATA Programs/Common/VST3
  VST3_PREFIX_DIR "Common Files/VST3"
  # Hosts find Common Files from the environment; the tools are not built for Windows.
  VST3_SYSTEM_DIRS ""
  PRESET_USER_DIR USERPROFILE "Documents/VST3 Presets"
  PRESET_PREFIX_DIR "VST3 Presets")

# macOS: exactly the entry points and the number parser exported; the C++
# library left out, so that the bundle links only the system library.
qf_platform(macos
  BUNDLE_ARCH_DIR "MacOS"
  MODULE_SUFFIX ""
  MODULE_TYPE MODULE
  ENTRY_SOURCE entry_posix.cpp
  EXPORTS GetPluginFactory bundleEntry bundleExit TCharToD
  EXPORTS_BY symbols-list
  LINK_OPTIONS -nostdlib++ -Wl,-dead_strip
  CONTENTS_FILES "${QF_BUNDLE_INFO_DIR}/Info.plist" "${QF_BUNDLE_INFO_DIR}/PkgInfo"
  VST3_USER_DIR HOME Library/Audio/Plug-Ins/VST3
  VST3_PREFIX_DIR Library/Audio/Plug-Ins/VST3
  VST3_SYSTEM_DIRS /Library/Audio/Plug-Ins/VST3
  PRESET_USER_DIR HOME Library/Audio/Presets
  PRESET_PREFIX_DIR Library/Audio/Presets)

# The platform being built.
foreach(key IN LISTS QF_PLATFORM_KEYS)
  set(QF_${key} "${QF_${QF_PLATFORM}_${key}}")
endforeach()
list(TRANSFORM QF_ENTRY_SOURCE PREPEND "${PROJECT_SOURCE_DIR}/module/")
list(TRANSFORM QF_EXTRA_SOURCES PREPEND "${PROJECT_SOURCE_DIR}/module/")
set(QF_MODULE_DIR "${QF_BUNDLE_DIR}/Contents/${QF_BUNDLE_ARCH_DIR}")
set(QF_MODULE_PATH "${QF_MODULE_DIR}/${QF_MODULE_NAME}${QF_MODULE_SUFFIX}")

# Writes the export list of `target`'s platform entry (or the names after
# EXPORTS) in the form its linker reads, next to the target's build files, and
# links the target with it.
function(qf_link_exports target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "EXPORTS")
  set(exports ${QF_EXPORTS})
  if(arg_EXPORTS)
    set(exports ${arg_EXPORTS})
  endif()
  if(QF_EXPORTS_BY STREQUAL "version-script")
    set(file "${CMAKE_CURRENT_BINARY_DIR}/exports.map")
    list(JOIN exports ";\n    " names)
    file(CONFIGURE OUTPUT "${file}" CONTENT "{\n  global:\n    ${names};\n  local:\n    *;\n};\n" @ONLY)
    target_link_options(${target} PRIVATE "-Wl,--version-script=${file}")
  elseif(QF_EXPORTS_BY STREQUAL "symbols-list")
    # Mach-O symbols carry a leading underscore.
    set(file "${CMAKE_CURRENT_BINARY_DIR}/exports.txt")
    list(TRANSFORM exports PREPEND "_" OUTPUT_VARIABLE names)
    list(JOIN names "\n" names)
    file(CONFIGURE OUTPUT "${file}" CONTENT "${names}\n" @ONLY)
    target_link_options(${target} PRIVATE "-Wl,-exported_symbols_list,${file}")
  else()
    return()
  endif()
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${file}")
endfunction()

if(QF_PLATFORM STREQUAL "windows" AND CMAKE_CROSSCOMPILING AND QF_BUILD_TESTS AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  # Test programs of the cross build run under wine.
  find_program(QF_WINE wine REQUIRED)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh;${CMAKE_BINARY_DIR}/wine-prefix")
endif()
