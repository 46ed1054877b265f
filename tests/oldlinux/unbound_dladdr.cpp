// A library that calls dladdr without the module's version binding: on
// glibc 2.34 and newer it refers to dladdr@GLIBC_2.34, which the version
// check must report.
#include <dlfcn.h>

extern "C" __attribute__((visibility("default"))) int unboundDladdr() {
  Dl_info info;
  return dladdr(reinterpret_cast<void*>(&unboundDladdr), &info);
}
