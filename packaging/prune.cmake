# Run by cpack on the staged files before it packs them (values from
# options.cmake). ELF files lose their symbol tables, comments and notes, as
# Debian's tools strip them, each with the strip program of its architecture;
# a Debian package keeps only its own architecture's module folder.
cmake_policy(VERSION 3.25)

# Strip programs by ELF machine number: x86-64, AArch64.
set(strip_62 "${QF_STRIP}")
find_program(strip_183 aarch64-linux-gnu-strip)

if(CPACK_GENERATOR STREQUAL "DEB")
  file(GLOB_RECURSE folders LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
  string(REPLACE "." "\\." bundle "${QF_BUNDLE_NAME}")
  list(FILTER folders INCLUDE REGEX "/${bundle}/Contents/[^/]+-linux$")
  foreach(folder IN LISTS folders)
    get_filename_component(name "${folder}" NAME)
    if(NOT name STREQUAL QF_BUNDLE_ARCH_DIR)
      file(REMOVE_RECURSE "${folder}")
    endif()
  endforeach()
endif()

file(GLOB_RECURSE files LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(file IN LISTS files)
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  file(READ "${file}" header LIMIT 20 HEX)
  if(NOT header MATCHES "^7f454c46")
    continue()
  endif()
  # e_machine: bytes 18 and 19, little-endian.
  string(SUBSTRING "${header}" 38 2 high)
  string(SUBSTRING "${header}" 36 2 low)
  math(EXPR machine "0x${high}${low}")
  if(NOT strip_${machine})
    message(FATAL_ERROR "${CPACK_GENERATOR} package: no strip program for ELF machine ${machine} (${file})")
  endif()
  set(how --strip-all)
  if(file MATCHES "\\.so$")
    # Shared objects are not programs: mode 0644, as Debian wants them.
    set(how --strip-unneeded)
    file(CHMOD "${file}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
  execute_process(COMMAND "${strip_${machine}}" --remove-section=.comment --remove-section=.note ${how} "${file}"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${CPACK_GENERATOR} package: cannot strip ${file}")
  endif()
endforeach()
