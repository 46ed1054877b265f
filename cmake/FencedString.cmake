# Settings that the code gets as C string literals and copies into fixed-size
# char fields of the host's structures are checked here, when configuring, so
# that a bad value stops the build with a message instead of overrunning a
# field or rewriting the generated header.
#
# qf_fenced_string(VAR MAX_BYTES) refuses the value of VAR unless it has at
# most MAX_BYTES bytes (the field's size less its terminator) and only
# printable ASCII other than " and \ : nothing that ends or escapes the
# literal, no control characters, and no bytes that a host reading the field
# as plain text would show as something else.
function(qf_fenced_string var max_bytes)
  set(value "${${var}}")
  string(LENGTH "${value}" bytes)
  if(bytes GREATER max_bytes)
    message(FATAL_ERROR "${var} is ${bytes} bytes long; the host's field holds at most ${max_bytes}")
  endif()
  if(value MATCHES "[\"\\\\]")
    message(FATAL_ERROR "${var} holds a \" or a \\, which cannot stand in the C string literal it becomes")
  endif()
  if(value MATCHES "[^ -~]")
    message(FATAL_ERROR "${var} holds a control character or a byte outside ASCII; "
                        "only printable ASCII stands in the host's field")
  endif()
endfunction()
