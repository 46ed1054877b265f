// Component creation: the only place where component records are allocated.
#include "factory/create.h"
#include "processor/plugin.h"

using namespace vst3;

// [any thread]
tresult createComponent(const char* iid, void** obj) {
  const int face = pluginFaceFor(iid);
  if (face < 0) return kNoInterface;
  // Zero-filled: no field holds garbage before the operation that owns it runs.
  plugin* p = pluginAllocate();
  if (!p) return kOutOfMemory;
  p->vtblIComponent = &pluginVtblIComponent;
  p->vtblIAudioProcessor = &pluginVtblIAudioProcessor;
  p->vtblIProcessContextRequirements = &pluginVtblIProcessContextRequirements;
  p->refCount = 1;
  p->context = nullptr;
  // An activation before any setupProcessing still gives a working filter.
  p->sampleRate = 44100.0f;
  *obj = pluginFace(p, face);
  return kResultOk;
}
