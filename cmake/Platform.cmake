# Where the module lands inside the bundle, per target platform.
if(WIN32)
  set(QF_PLATFORM windows)
  set(QF_BUNDLE_ARCH_DIR "x86_64-win")
  set(QF_MODULE_SUFFIX ".vst3")
  # The older single-file form of the same DLL, for hosts that still look for it.
  set(QF_SINGLE_FILE_MODULE "${CMAKE_BINARY_DIR}/single-file/quillfilter.vst3")
  if(CMAKE_CROSSCOMPILING AND QF_BUILD_TESTS AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    # Test programs of the cross build run under wine.
    find_program(QF_WINE wine REQUIRED)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh;${CMAKE_BINARY_DIR}/wine-prefix")
  endif()
elseif(APPLE)
  set(QF_PLATFORM macos)
  set(QF_BUNDLE_ARCH_DIR "MacOS")
  set(QF_MODULE_SUFFIX "")
else()
  set(QF_PLATFORM linux)
  set(QF_BUNDLE_ARCH_DIR "${CMAKE_SYSTEM_PROCESSOR}-linux")
  set(QF_MODULE_SUFFIX ".so")
endif()
set(QF_BUNDLE_DIR "${CMAKE_BINARY_DIR}/quillfilter.vst3")
set(QF_MODULE_DIR "${QF_BUNDLE_DIR}/Contents/${QF_BUNDLE_ARCH_DIR}")
set(QF_MODULE_PATH "${QF_MODULE_DIR}/quillfilter${QF_MODULE_SUFFIX}")

# The macOS bundle's Info.plist and PkgInfo are made from their templates on
# every platform, into this folder, so that their contents can be checked
# anywhere; the macOS build copies them into the bundle's Contents folder.
set(QF_MODULE_NAME quillfilter)
set(QF_BUNDLE_IDENTIFIER com.quenmark.quillfilter)
set(QF_BUNDLE_INFO_DIR "${CMAKE_BINARY_DIR}/bundle-info")
