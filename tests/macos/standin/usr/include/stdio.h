/* Check-only stand-in for Apple's <stdio.h> (see tests/macos/standin/README.md). */
#ifndef QF_STANDIN_STDIO_H
#define QF_STANDIN_STDIO_H

#include <stdarg.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The format is argument 3; the 0 says its arguments arrive as a va_list, so only the string is
   checked. */
int vsnprintf(char *__restrict __str, size_t __size, const char *__restrict __format, va_list)
    __attribute__((__format__(__printf__, 3, 0)));

#ifdef __cplusplus
}
#endif

#endif
