# Run when installing (see qf_install_tree in cmake/Install.cmake): copies one
# built folder to where this install's prefix leads.
cmake_policy(VERSION 3.25)  # kept by the function below: empty arguments, quoted strings as they are
function(qf_install_tree_now)
  cmake_parse_arguments(PARSE_ARGV 0 arg "OPTIONAL" "SOURCE;DESTINATION;DEFAULT_PREFIX;USER_ENV;USER_DIR;PREFIX_DIR" "")
  if(arg_OPTIONAL AND NOT EXISTS "${arg_SOURCE}")
    return()
  endif()
  # A prefix is given when it is not CMake's default for the build folder, or
  # when it came on the command line, as `cmake --install --prefix` passes it,
  # even if it equals the default.
  set(prefixGiven FALSE)
  if(DEFINED CACHE{CMAKE_INSTALL_PREFIX} OR NOT CMAKE_INSTALL_PREFIX STREQUAL arg_DEFAULT_PREFIX)
    set(prefixGiven TRUE)
  endif()
  if(NOT "${arg_DESTINATION}" STREQUAL "")
    set(destination "${arg_DESTINATION}")
  elseif(NOT prefixGiven AND DEFINED ENV{${arg_USER_ENV}})
    set(destination "$ENV{${arg_USER_ENV}}/${arg_USER_DIR}")
  else()
    set(destination "${arg_PREFIX_DIR}")
  endif()
  if(NOT IS_ABSOLUTE "${destination}")
    set(destination "${CMAKE_INSTALL_PREFIX}/${destination}")
  endif()
  # DESTDIR, when set, goes in front of the destination.
  file(INSTALL DESTINATION "${destination}" TYPE DIRECTORY USE_SOURCE_PERMISSIONS FILES "${arg_SOURCE}")
endfunction()
