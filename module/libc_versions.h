// The C library symbol versions the Linux module binds to: for each symbol
// whose default version is newer than glibc 2.31, the oldest version that
// behaves the same, so that the module loads on glibc 2.31 and newer.
#pragma once

#include <dlfcn.h>

#if defined(__GLIBC__)
// dladdr moved from libdl into libc at 2.34 under a new version; the first
// version is the same function (below 2.34 libdl, which every host that loads
// modules has loaded, provides it).
#if defined(__x86_64__)
__asm__(".symver dladdr,dladdr@GLIBC_2.2.5");
#elif defined(__aarch64__)
__asm__(".symver dladdr,dladdr@GLIBC_2.17");
#endif
#endif
