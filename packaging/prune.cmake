# Run by cpack on the staged files before it packs them (values from
# options.cmake). ELF files lose their symbol tables, comments and notes, as
# Debian's tools strip them, each with the strip program of its architecture;
# a Debian package keeps only its own architecture's module folder.
cmake_policy(VERSION 3.25)

# Strip programs by ELF machine number: x86-64, AArch64.
set(strip_62 "${QF_STRIP}")
find_program(strip_183 aarch64-linux-gnu-strip)

if(CPACK_GENERATOR STREQUAL "DEB")
  # A build folder whose bundle folder was fixed when it was first configured
  # (an absolute path, the first user's own) installs the bundle there; the
  # package's place for it is below its prefix. Without such a fixed folder,
  # the install rules put it there themselves.
  file(STRINGS "${QF_BINARY_DIR}/CMakeCache.txt" fixed REGEX "^QF_VST3_INSTALL_DIR:[A-Z]+=/")
  string(REGEX REPLACE "^[^=]*=" "" fixed "${fixed}")
  set(wanted "${CPACK_PACKAGING_INSTALL_PREFIX}/${QF_VST3_PREFIX_DIR}")
  if(fixed AND NOT fixed STREQUAL wanted)
    file(GLOB components LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
    foreach(component IN LISTS components)
      if(NOT IS_DIRECTORY "${component}${fixed}/${QF_BUNDLE_NAME}")
        continue()
      endif()
      file(MAKE_DIRECTORY "${component}${wanted}")
      file(RENAME "${component}${fixed}/${QF_BUNDLE_NAME}" "${component}${wanted}/${QF_BUNDLE_NAME}")
      # The folders left empty go too.
      set(folder "${component}${fixed}")
      while(NOT folder STREQUAL component)
        file(GLOB left "${folder}/*")
        if(left)
          break()
        endif()
        file(REMOVE_RECURSE "${folder}")
        get_filename_component(folder "${folder}" DIRECTORY)
      endwhile()
    endforeach()
  endif()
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
