// Saving and loading the component's state: 24 bytes of plain values,
// exchanged with the audio thread through paramValuesShared under stateLock.
#include "params/state.h"

#include <cstdlib>

#include "processor/lock.h"
#include "processor/plugin.h"

using namespace vst3;

// May run while audio runs; holds the lock only for the copy.
tresult pluginGetState(IComponent* self, IBStream* state) {
  if (!state) return kResultFalse;
  plugin* p = pluginOf(self);
  auto* bytes = static_cast<unsigned char*>(std::malloc(kStateSize));
  if (!bytes) return kResultFalse;

  stateLockTake(p->stateLock);
  // Under the lock: two saves on two threads would otherwise race on it.
  p->stateStream = state;
  stateEncode(p->paramValuesShared, bytes);
  // The audio thread then passes on what it could record only while we held the lock.
  p->synced = 0;
  stateLockRelease(p->stateLock);

  int32 written = 0;
  // Only the count tells whether the host took the whole state.
  state->vtbl->write(state, bytes, kStateSize, &written);
  std::free(bytes);
  return written == kStateSize ? kResultOk : kResultFalse;
}

// May run while audio runs; everything is checked before the
// lock is taken, so a refused state changes nothing.
tresult pluginSetState(IComponent* self, IBStream* state) {
  if (!state) return kResultFalse;
  void* buffer = nullptr;
  int64_t length = 0;
  if (stateRead(state, &buffer, &length, kStateSize) != 0) return kResultFalse;
  float values[kParameterCount];
  if (length != kStateSize) {
    std::free(buffer);
    return kResultFalse;
  }
  stateDecode(static_cast<const unsigned char*>(buffer), values);
  std::free(buffer);
  if (stateHasNaN(values)) return kResultFalse;

  plugin* p = pluginOf(self);
  stateLockTake(p->stateLock);
  p->synced = 0;
  // By parameter position: stateDecode has placed each slot.
  for (int k = 0; k < kParameterCount; ++k)
    p->paramValuesShared[k] = static_cast<float>(parameterAdjust(parameterInData[k], values[k]));
  p->stateLoaded = 1;
  stateLockRelease(p->stateLock);
  return kResultOk;
}
