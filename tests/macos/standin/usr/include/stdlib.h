/* Check-only stand-in for Apple's <stdlib.h> (see tests/macos/standin/README.md). */
#ifndef QF_STANDIN_STDLIB_H
#define QF_STANDIN_STDLIB_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* libc++'s <stdlib.h> builds std::div for long and long long on these. */
typedef struct {
  long quot;
  long rem;
} ldiv_t;
typedef struct {
  long long quot;
  long long rem;
} lldiv_t;
ldiv_t ldiv(long, long);
lldiv_t lldiv(long long, long long);

void *malloc(size_t __size);
void *calloc(size_t __count, size_t __size);
void free(void *);

/* Apple binds realpath to the variant that allocates the result when the
   second argument is NULL. */
char *realpath(const char *__restrict, char *__restrict) __asm("_realpath$DARWIN_EXTSN");

#ifdef __cplusplus
}
#endif

#endif
