/* Check-only stand-in for Apple's <string.h> (see tests/macos/standin/README.md). */
#ifndef QF_STANDIN_STRING_H
#define QF_STANDIN_STRING_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

int memcmp(const void *__s1, const void *__s2, size_t __n);
/* The two regions must not overlap. */
void *memcpy(void *__dst, const void *__src, size_t __n);
void *memset(void *__b, int __c, size_t __len);
/* Gives null when the character is absent. */
char *strrchr(const char *__s, int __c);
size_t strlen(const char *__s);
/* The copy comes from malloc, so the caller must free it. */
char *strdup(const char *__s1);

#ifdef __cplusplus
}
#endif

#endif
