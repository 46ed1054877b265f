// The component's creation, function tables, identity, lifetime,
// initialization and its small capability answers. Which thread calls each
// entry is told at the tables' declarations in plugin.h.
#include "processor/plugin.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "params/product.h"
#include "processor/lock.h"

using namespace vst3;

namespace {

// calloc promises less than a cache line of alignment: take one line more,
// start the record at the next line boundary and keep the distance (1 to 64)
// in the byte just before it.
plugin* pluginAllocate() {
  auto* block = static_cast<unsigned char*>(std::calloc(1, sizeof(plugin) + alignof(plugin)));
  if (!block) return nullptr;
  const std::size_t shift = alignof(plugin) - reinterpret_cast<std::uintptr_t>(block) % alignof(plugin);
  unsigned char* record = block + shift;
  record[-1] = static_cast<unsigned char>(shift);
  return reinterpret_cast<plugin*>(record);
}

void pluginFree(plugin* p) {
  unsigned char* record = reinterpret_cast<unsigned char*>(p);
  std::free(record - record[-1]);
}

// The face that a creation or a queryInterface hands out for an interface ID:
// 0, 1 or 2, or -1 for an interface the component does not offer.
int pluginFaceFor(const char* iid) {
  if (uidEquals(iid, iidFUnknown) || uidEquals(iid, iidIPluginBase) || uidEquals(iid, iidIComponent))
    return kFaceIComponent;
  if (uidEquals(iid, iidIAudioProcessor)) return kFaceIAudioProcessor;
  if (uidEquals(iid, iidIProcessContextRequirements)) return kFaceIProcessContextRequirements;
  return -1;
}

// The address of face number `face` (0, 1 or 2) of the record.
void* pluginFace(plugin* p, int face) {
  return reinterpret_cast<char*>(p) + static_cast<std::size_t>(face) * sizeof(void*);
}

}  // namespace

tresult pluginCreate(const char* iid, void** obj) {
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

namespace {

// The shared part of the three queryInterface entries.
tresult pluginQueryInterface(plugin* p, const char* iid, void** obj) {
  if (!iid || !obj) return kInvalidArgument;
  const int face = pluginFaceFor(iid);
  if (face < 0) {
    *obj = nullptr;
    return kNoInterface;
  }
  p->refCount++;
  *obj = pluginFace(p, face);
  return kResultOk;
}

uint32 pluginAddRef(plugin* p) { return ++p->refCount; }

uint32 pluginRelease(plugin* p) {
  if (--p->refCount == 0) {
    pluginFree(p);
    return 0;
  }
  return p->refCount;
}

tresult pluginIComponentQueryInterface(IComponent* self, const char* iid, void** obj) {
  return pluginQueryInterface(pluginOf(self), iid, obj);
}
uint32 pluginIComponentAddRef(IComponent* self) { return pluginAddRef(pluginOf(self)); }
uint32 pluginIComponentRelease(IComponent* self) { return pluginRelease(pluginOf(self)); }

tresult pluginIAudioProcessorQueryInterface(IAudioProcessor* self, const char* iid, void** obj) {
  return pluginQueryInterface(pluginOf(self), iid, obj);
}
uint32 pluginIAudioProcessorAddRef(IAudioProcessor* self) { return pluginAddRef(pluginOf(self)); }
uint32 pluginIAudioProcessorRelease(IAudioProcessor* self) { return pluginRelease(pluginOf(self)); }

tresult pluginIProcessContextRequirementsQueryInterface(IProcessContextRequirements* self, const char* iid,
                                                        void** obj) {
  return pluginQueryInterface(pluginOf(self), iid, obj);
}
uint32 pluginIProcessContextRequirementsAddRef(IProcessContextRequirements* self) {
  return pluginAddRef(pluginOf(self));
}
uint32 pluginIProcessContextRequirementsRelease(IProcessContextRequirements* self) {
  return pluginRelease(pluginOf(self));
}

// The context only marks the component as initialized.
tresult pluginInitialize(IComponent* self, FUnknown* context) {
  plugin* p = pluginOf(self);
  if (p->context) return kResultFalse;
  p->context = context;
  for (int k = 0; k < kParameterCount; ++k) {
    const float v = static_cast<float>(parameterInData[k].def);
    p->paramValues[k] = v;
    plugin_set_parameter(&p->engine, parameterInData[k].index, v);
  }
  std::memcpy(p->paramValuesShared, p->paramValues, sizeof p->paramValuesShared);
  stateLockRelease(p->stateLock);
  p->synced = 1;
  p->stateLoaded = 0;
  // The component's own bookkeeping starts with both buses off, whatever
  // kDefaultActive tells the host; the host activates them.
  p->ready = 0;
  p->inputActive = 0;
  p->outputActive = 0;
  return kResultOk;
}

// Everything but the mark stays for the next initialize to overwrite.
tresult pluginTerminate(IComponent* self) {
  pluginOf(self)->context = nullptr;
  return kResultOk;
}

tresult pluginGetControllerClassId(IComponent*, char* classId) {
  if (!classId) return kResultFalse;
  std::memcpy(classId, dataControllerCID.bytes, 16);
  return kResultOk;
}

tresult pluginSetIoMode(IComponent*, IoMode) { return kNotImplemented; }

// Only 32-bit samples.
tresult pluginCanProcessSampleSize(IAudioProcessor*, int32 symbolicSampleSize) {
  return symbolicSampleSize == kSample32 ? kResultTrue : kNotImplemented;
}

uint32 pluginGetLatencySamples(IAudioProcessor*) { return 0; }
uint32 pluginGetTailSamples(IAudioProcessor*) { return 0; }
// The filter needs nothing of the host's process context.
uint32 pluginGetProcessContextRequirements(IProcessContextRequirements*) { return 0; }

}  // namespace

const IComponentVtbl pluginVtblIComponent = {
    .unknown = {pluginIComponentQueryInterface, pluginIComponentAddRef, pluginIComponentRelease},
    .base = {pluginInitialize, pluginTerminate},
    .getControllerClassId = pluginGetControllerClassId,
    .setIoMode = pluginSetIoMode,
    .getBusCount = pluginGetBusCount,
    .getBusInfo = pluginGetBusInfo,
    .getRoutingInfo = pluginGetRoutingInfo,
    .activateBus = pluginActivateBus,
    .setActive = pluginSetActive,
    .setState = pluginSetState,
    .getState = pluginGetState,
};

const IAudioProcessorVtbl pluginVtblIAudioProcessor = {
    .unknown = {pluginIAudioProcessorQueryInterface, pluginIAudioProcessorAddRef, pluginIAudioProcessorRelease},
    .setBusArrangements = pluginSetBusArrangements,
    .getBusArrangement = pluginGetBusArrangement,
    .canProcessSampleSize = pluginCanProcessSampleSize,
    .getLatencySamples = pluginGetLatencySamples,
    .setupProcessing = pluginSetupProcessing,
    .setProcessing = pluginSetProcessing,
    .process = pluginProcess,
    .getTailSamples = pluginGetTailSamples,
};

const IProcessContextRequirementsVtbl pluginVtblIProcessContextRequirements = {
    .unknown = {pluginIProcessContextRequirementsQueryInterface, pluginIProcessContextRequirementsAddRef,
                pluginIProcessContextRequirementsRelease},
    .getProcessContextRequirements = pluginGetProcessContextRequirements,
};
