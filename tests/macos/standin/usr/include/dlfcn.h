/* Check-only stand-in for Apple's <dlfcn.h> (see tests/macos/standin/README.md). */
#ifndef QF_STANDIN_DLFCN_H
#define QF_STANDIN_DLFCN_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct dl_info {
  const char *dli_fname; /* pathname of the shared object */
  void *dli_fbase;       /* its base address */
  const char *dli_sname; /* name of the nearest symbol */
  void *dli_saddr;       /* address of the nearest symbol */
} Dl_info;

extern int dladdr(const void *, Dl_info *);

#ifdef __cplusplus
}
#endif

#endif
