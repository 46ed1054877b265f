# Compile-and-link check of the macOS bundle on Linux: clang 19 and lld 19 for
# both Apple targets, with the project's own Darwin rules. There is no Apple SDK
# here: the sysroot is tests/macos/standin, a stand-in made for this check only,
# never used to build a module anyone loads.
set(CMAKE_SYSTEM_NAME Darwin)

set(CMAKE_C_COMPILER clang-19)
set(CMAKE_CXX_COMPILER clang++-19)
# An Apple triple for the driver; each -arch of CMAKE_OSX_ARCHITECTURES then
# compiles its own slice, and the driver joins them with lipo.
set(CMAKE_C_COMPILER_TARGET x86_64-apple-macos)
set(CMAKE_CXX_COMPILER_TARGET x86_64-apple-macos)
find_program(CMAKE_AR llvm-ar-19 REQUIRED)
find_program(CMAKE_RANLIB llvm-ranlib-19 REQUIRED)

get_filename_component(QF_MACOS_CHECK_DIR "${CMAKE_CURRENT_LIST_DIR}/../tests/macos" ABSOLUTE)
set(CMAKE_OSX_SYSROOT "${QF_MACOS_CHECK_DIR}/standin")
# The C++ headers: libc++ 19's, with the stand-in's configuration for Apple
# platforms in front of Debian's own.
set(QF_LIBCXX_INCLUDE_DIR /usr/lib/llvm-19/include/c++/v1)
set(CMAKE_CXX_FLAGS_INIT "-nostdinc++ -isystem ${CMAKE_OSX_SYSROOT}/libcxx -isystem ${QF_LIBCXX_INCLUDE_DIR}")
# -B: where the driver finds lipo; lld's ld64.lld links, every warning fatal.
set(CMAKE_C_FLAGS_INIT "-B${QF_MACOS_CHECK_DIR}/tools")
string(APPEND CMAKE_CXX_FLAGS_INIT " -B${QF_MACOS_CHECK_DIR}/tools")
foreach(kind MODULE SHARED EXE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "-fuse-ld=lld -Wl,-fatal_warnings")
endforeach()
# The build machine's own search paths are nothing to a Darwin compile or link:
# clang adds LIBRARY_PATH's folders to every link (ld64.lld refuses one that
# does not exist) and the include variables' folders to every compile, ahead of
# the stand-in's headers. They are cleared here for configuring, and for each
# compile and link of the build by a launcher that runs the compiler without them.
set(QF_DARWIN_CLEARED_ENV LIBRARY_PATH CPATH C_INCLUDE_PATH CPLUS_INCLUDE_PATH OBJC_INCLUDE_PATH
    OBJCPLUS_INCLUDE_PATH COMPILER_PATH SDKROOT MACOSX_DEPLOYMENT_TARGET CCC_OVERRIDE_OPTIONS)
set(QF_DARWIN_LAUNCHER "${CMAKE_COMMAND}" -E env)
foreach(name IN LISTS QF_DARWIN_CLEARED_ENV)
  unset(ENV{${name}})
  list(APPEND QF_DARWIN_LAUNCHER --unset=${name})
endforeach()
foreach(lang C CXX)
  set(CMAKE_${lang}_COMPILER_LAUNCHER ${QF_DARWIN_LAUNCHER})
  set(CMAKE_${lang}_LINKER_LAUNCHER ${QF_DARWIN_LAUNCHER})
endforeach()

# The stand-in has no C runtime start-up files: configure checks compile only.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(CMAKE_FIND_ROOT_PATH "${CMAKE_OSX_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
