# Where the bundle and the factory presets install. Either folder may be named
# at configure time; left empty, it is decided when installing, from the prefix
# of that install (cmake/install_tree.cmake): below a prefix that is given,
# at configure time, by `cmake --install --prefix` or by CPack, the platform's
# prefix folder (Linux <prefix>/lib/vst3 and <prefix>/share/vst3/presets);
# with CMake's own default prefix, the user's folders (Linux ~/.vst3 and
# ~/.vst3/presets). The folders are the platform table's (cmake/Platform.cmake).
# Build folders configured before the folder followed the prefix hold the
# folder that was derived then; forget it, so that it follows the prefix too.
get_property(qf_help CACHE QF_VST3_INSTALL_DIR PROPERTY HELPSTRING)
list(GET QF_VST3_USER_DIR 0 qf_user_env)
list(GET QF_VST3_USER_DIR 1 qf_user_dir)
if(qf_help STREQUAL "Folder that receives quillfilter.vst3" AND
   (QF_VST3_INSTALL_DIR STREQUAL QF_VST3_PREFIX_DIR OR QF_VST3_INSTALL_DIR STREQUAL "$ENV{${qf_user_env}}/${qf_user_dir}"))
  unset(QF_VST3_INSTALL_DIR CACHE)
endif()

# Strings, not paths: a relative folder is meant below the prefix, not below
# the folder CMake happens to run in.
set(QF_VST3_INSTALL_DIR "" CACHE STRING
    "Folder that receives quillfilter.vst3, absolute or below the prefix; empty: derived from the prefix")
set(QF_PRESET_INSTALL_DIR "" CACHE STRING
    "Folder that receives the factory presets (Quenmark/...), absolute or below the prefix; empty: derived from the prefix")

# CMake's own prefix for this build folder, as its first configure found it
# (folders configured before it was recorded: /usr/local, CMake's default on
# Unix hosts). Installing with exactly this prefix, and no --prefix, counts as
# installing without one.
if(NOT DEFINED CACHE{QF_DEFAULT_INSTALL_PREFIX})
  if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
    set(qf_default_prefix "${CMAKE_INSTALL_PREFIX}")
  elseif(CMAKE_HOST_UNIX)
    set(qf_default_prefix "/usr/local")
  else()
    set(qf_default_prefix "")
  endif()
  set(QF_DEFAULT_INSTALL_PREFIX "${qf_default_prefix}" CACHE INTERNAL "CMake's default install prefix here")
endif()

# Installs the folder SOURCE (with a trailing slash: its contents) to
# DESTINATION if that is not empty, else as the prefix of the install decides
# between USER_DIR (environment variable, folder below it) and PREFIX_DIR.
# OPTIONAL: nothing happens when SOURCE does not exist at install time.
# COMPONENT: the install component (default: the default component).
function(qf_install_tree)
  cmake_parse_arguments(PARSE_ARGV 0 arg "OPTIONAL" "SOURCE;DESTINATION;PREFIX_DIR;COMPONENT" "USER_DIR")
  list(GET arg_USER_DIR 0 userEnv)
  list(GET arg_USER_DIR 1 userDir)
  set(optional "")
  if(arg_OPTIONAL)
    set(optional OPTIONAL)
  endif()
  set(component "")
  if(arg_COMPONENT)
    set(component COMPONENT ${arg_COMPONENT})
  endif()
  install(CODE "include([==[${PROJECT_SOURCE_DIR}/cmake/install_tree.cmake]==])
qf_install_tree_now(SOURCE [==[${arg_SOURCE}]==] DESTINATION [==[${arg_DESTINATION}]==]
  DEFAULT_PREFIX [==[${QF_DEFAULT_INSTALL_PREFIX}]==] USER_ENV [==[${userEnv}]==] USER_DIR [==[${userDir}]==]
  PREFIX_DIR [==[${arg_PREFIX_DIR}]==] ${optional})" ${component})
endfunction()
