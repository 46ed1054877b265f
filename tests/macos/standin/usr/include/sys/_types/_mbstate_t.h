/* Check-only stand-in for Apple's <sys/_types/_mbstate_t.h> (see tests/macos/standin/README.md),
   where libc++ looks for mbstate_t on Darwin. */
#ifndef _MBSTATE_T
#define _MBSTATE_T

typedef union {
  char __mbstate8[128];
  long long _mbstateL; /* for alignment */
} __mbstate_t;
typedef __mbstate_t __darwin_mbstate_t;
typedef __darwin_mbstate_t mbstate_t;

#endif
