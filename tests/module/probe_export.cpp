// Test-only export: what the module entry derived.
#include "module/dirs.h"
#include "vst3/platform.h"

VST3_EXPORT void quillfilterProbeDirs(const char** bin, const char** data, int* count) {
  *bin = bindir;
  *data = datadir;
  *count = refs;
}

// The entry anchors on an address inside this module; a factory is not needed here.
VST3_EXPORT void* GetPluginFactory() { return nullptr; }
