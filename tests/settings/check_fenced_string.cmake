# qf_fenced_string (cmake/FencedString.cmake) on a table of values: each value
# goes through the fence in a script of its own (written below WORK, read back
# byte for byte from a file), which must pass, or stop with the message given.
#   cmake -DFENCE=.. -DWORK=.. -P check_fenced_string.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
set(passed 0)
set(failed 0)

# fence_case(NAME VALUE MAX_BYTES EXPECTED): EXPECTED is "accepted" or a
# regular expression the refusal must match.
function(fence_case name value max_bytes expected)
  file(WRITE "${WORK}/${name}.value" "${value}")
  file(WRITE "${WORK}/${name}.cmake"
    "include(\"${FENCE}\")\nfile(READ \"${WORK}/${name}.value\" QF_SETTING)\nqf_fenced_string(QF_SETTING ${max_bytes})\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -P "${WORK}/${name}.cmake"
    OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
  if(expected STREQUAL "accepted")
    set(ok FALSE)
    if(rc EQUAL 0)
      set(ok TRUE)
    endif()
  else()
    set(ok FALSE)
    if(NOT rc EQUAL 0 AND out MATCHES "${expected}")
      set(ok TRUE)
    endif()
  endif()
  if(ok)
    message(STATUS "${name}: ${expected}")
    math(EXPR passed "${passed} + 1")
  else()
    message(STATUS "${name}: FAILED, expected ${expected}, got exit ${rc}:\n${out}")
    math(EXPR failed "${failed} + 1")
  endif()
  set(passed ${passed} PARENT_SCOPE)
  set(failed ${failed} PARENT_SCOPE)
endfunction()

string(REPEAT "u" 255 bytes255)
string(REPEAT "e" 127 bytes127)
string(ASCII 10 newline)
string(ASCII 9 tab)
string(ASCII 127 delete)
set(too_long "QF_SETTING is 256 bytes long; the host's field holds at most 255")
set(not_literal "QF_SETTING holds a \" or a \\\\, which cannot stand in the C string literal")
set(not_printable "QF_SETTING holds a control character or a byte outside ASCII")

fence_case(url_at_limit "${bytes255}" 255 accepted)
fence_case(email_at_limit "${bytes127}" 127 accepted)
fence_case(one_byte_over "${bytes255}u" 255 "${too_long}")
fence_case(email_one_byte_over "${bytes127}e" 127 "QF_SETTING is 128 bytes long; the host's field holds at most 127")
fence_case(empty "" 255 accepted)
# Every printable ASCII character but the two below; ";" is CMake's list separator.
fence_case(punctuation "mailto:a+b@x.example?q=%20&r=~!#$'()*,-./:;<=>[]^_`{|} " 255 accepted)
fence_case(quote "https://quenmark.example/\"x" 255 "${not_literal}")
fence_case(backslash "https://quenmark.example/\\x" 255 "${not_literal}")
fence_case(newline "https://quenmark.example/${newline}#define X" 255 "${not_printable}")
fence_case(tab "support${tab}@quenmark.example" 127 "${not_printable}")
fence_case(delete "support${delete}@quenmark.example" 127 "${not_printable}")
fence_case(not_ascii "https://quenmärk.example" 255 "${not_printable}")

if(failed GREATER 0)
  message(FATAL_ERROR "fence: ${failed} of the cases not as expected")
endif()
message(STATUS "fence: all ${passed} cases as expected")
