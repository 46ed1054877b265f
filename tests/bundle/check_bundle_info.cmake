# Checks the macOS bundle's Info.plist (well-formed XML, exactly the expected
# keys and values) and its 8-byte PkgInfo. The short version is the first three
# numbers of the project's four, the bundle version all four.
#   cmake -DINFO_DIR=<folder with Info.plist and PkgInfo> -DVERSION=a.b.c.d -P check_bundle_info.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT VERSION MATCHES "^(([0-9]+\\.[0-9]+\\.[0-9]+)\\.[0-9]+)$")
  message(FATAL_ERROR "VERSION '${VERSION}' is not four numbers")
endif()
set(shortVersion "${CMAKE_MATCH_2}")
set(expected
  CFBundleDevelopmentRegion "string:en"
  CFBundleExecutable "string:quillfilter"
  CFBundleIdentifier "string:com.quenmark.quillfilter"
  CFBundleInfoDictionaryVersion "string:6.0"
  CFBundleName "string:quillfilter"
  CFBundlePackageType "string:BNDL"
  CFBundleShortVersionString "string:${shortVersion}"
  CFBundleSignature "string:????"
  CFBundleVersion "string:${VERSION}"
  CSResourcesFileMapped "true:")

file(READ ${INFO_DIR}/PkgInfo pkginfo HEX)
if(NOT pkginfo STREQUAL "424e444c3f3f3f3f")  # "BNDL????", no newline
  message(FATAL_ERROR "PkgInfo holds ${pkginfo} (hex), expected BNDL????")
endif()

file(READ ${INFO_DIR}/Info.plist plist)
if(NOT plist MATCHES "^<\\?xml version=\"1.0\" encoding=\"UTF-8\"\\?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n<dict>\n")
  message(FATAL_ERROR "Info.plist does not start with the XML declaration, the plist doctype and a dict")
endif()
string(REGEX REPLACE "^<\\?xml[^>]*>\n<!DOCTYPE[^>]*>\n" "" body "${plist}")

# Tags must nest: a stack of open element names.
string(REGEX MATCHALL "<[^>]*>" tags "${body}")
set(stack "")
foreach(tag IN LISTS tags)
  if(tag MATCHES "^<([A-Za-z]+)( [^>]*)?/>$")
  elseif(tag MATCHES "^</([A-Za-z]+)>$")
    list(POP_BACK stack open)
    if(NOT open STREQUAL CMAKE_MATCH_1)
      message(FATAL_ERROR "Info.plist: ${tag} closes <${open}>")
    endif()
  elseif(tag MATCHES "^<([A-Za-z]+)( [^>]*)?>$")
    list(APPEND stack ${CMAKE_MATCH_1})
  else()
    message(FATAL_ERROR "Info.plist: malformed tag ${tag}")
  endif()
endforeach()
if(stack)
  message(FATAL_ERROR "Info.plist: unclosed elements ${stack}")
endif()
string(REGEX REPLACE "<[^>]*>" "" text "${body}")
if(text MATCHES "[<>&]")
  message(FATAL_ERROR "Info.plist: unescaped markup characters in text")
endif()

# The dict: <key>K</key> followed by <string>V</string> or <true/>.
string(REGEX MATCHALL "<key>[^<]*</key>[ \t\n]*(<string>[^<]*</string>|<true/>|<false/>)" entries "${body}")
string(REGEX MATCHALL "<key>" keyTags "${body}")
list(LENGTH entries entryCount)
list(LENGTH keyTags keyCount)
if(NOT entryCount EQUAL keyCount)
  message(FATAL_ERROR "Info.plist: ${keyCount} keys but ${entryCount} key/value pairs")
endif()
set(found "")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE "^<key>([^<]*)</key>.*" "\\1" key "${entry}")
  if(entry MATCHES "<string>([^<]*)</string>$")
    set(value "string:${CMAKE_MATCH_1}")
  elseif(entry MATCHES "<(true|false)/>$")
    set(value "${CMAKE_MATCH_1}:")
  endif()
  list(APPEND found ${key} "${value}")
endforeach()
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "Info.plist entries\n  ${found}\nexpected\n  ${expected}")
endif()
message(STATUS "Info.plist and PkgInfo as expected")
