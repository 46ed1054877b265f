// Module entry and exit for Linux (ModuleEntry/ModuleExit) and macOS
// (bundleEntry/bundleExit). The host calls them from one thread at a time.
#include <dlfcn.h>

#include <cstdlib>

#include "module/dirs.h"
#include "module/libc_versions.h"
#include "vst3/platform.h"

// [any thread] Shared exit; its address also anchors the search for the module's own file.
static bool vstExit() { return moduleDirsRelease(); }

// [any thread]
static bool vstEntry() {
  if (refs != 0) {
    refs += 1;
    return true;
  }
  Dl_info info;
  if (dladdr(reinterpret_cast<void*>(&vstExit), &info) == 0 || !info.dli_fname) return false;
  char* path = realpath(info.dli_fname, nullptr);
  if (!path) return false;
  const bool derived = moduleDirsDerive(path, '/');
  std::free(path);
  if (!derived) return false;
  refs = 1;
  return true;
}

#if defined(__APPLE__)
// [any thread] The host's CFBundleRef is not needed.
VST3_EXPORT bool bundleEntry(void* /*bundleRef*/) { return vstEntry(); }
// [any thread]
VST3_EXPORT bool bundleExit() { return vstExit(); }
#else
// [any thread] The host's dlopen handle is not needed.
VST3_EXPORT bool ModuleEntry(void* /*sharedLibraryHandle*/) { return vstEntry(); }
// [any thread]
VST3_EXPORT bool ModuleExit() { return vstExit(); }
#endif
