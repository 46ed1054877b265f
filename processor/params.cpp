// Parameter changes from the host, and the hand-over of values between the
// audio thread and the thread that saves and loads the state.
#include <cmath>

#include "processor/lock.h"
#include "processor/plugin.h"

using namespace vst3;

namespace {

// Brings paramValues, paramValuesShared and the engine in line after a save
// or a load; the caller holds stateLock.
void handOver(plugin* p) {
  if (!p->synced) {
    for (int k = 0; k < kParameterCount; ++k) {
      if (p->stateLoaded) {
        // A loaded state wins over changes recorded while it was loading.
        p->paramValues[k] = p->paramValuesShared[k];
      } else if (p->paramValues[k] == p->paramValuesShared[k]) {
        continue;
      } else {
        p->paramValuesShared[k] = p->paramValues[k];
      }
      plugin_set_parameter(&p->engine, parameterInData[k].index, p->paramValues[k]);
    }
  }
  p->synced = 1;
  p->stateLoaded = 0;
}

// The point of a queue that this call uses: the block's first sample before
// the block, the queue's last point inside it after. False when there is none.
bool pointFor(IParamValueQueue* queue, bool before, ParamValue* value) {
  const int32 count = queue->vtbl->getPointCount(queue);
  if (count <= 0) return false;
  int32 offset = 0;
  if (queue->vtbl->getPoint(queue, before ? 0 : count - 1, &offset, value) != kResultOk) return false;
  return before ? offset == 0 : offset > 0;
}

}  // namespace

// Tries stateLock once and never waits: without it, changes go
// to paramValues only and a later call that gets the lock passes them on.
void processParams(plugin* p, const ProcessData* data, bool before) {
  const bool locked = stateLockTry(p->stateLock);
  if (locked) handOver(p);

  IParameterChanges* changes = data->inputParameterChanges;
  const int32 count = changes ? changes->vtbl->getParameterCount(changes) : 0;
  for (int32 i = 0; i < count; ++i) {
    IParamValueQueue* queue = changes->vtbl->getParameterData(changes, i);
    if (!queue) continue;
    ParamValue normalized = 0;
    if (!pointFor(queue, before, &normalized)) continue;
    const int at = parameterDataIndexById(queue->vtbl->getParameterId(queue));
    if (at < 0) continue;
    const ParameterData& record = parameterInData[at];
    const double v = parameterAdjust(record, parameterMap(record, normalized));
    // A NaN would make every output sample NaN and be saved into a state that
    // can never be loaded again: such a point is skipped like one that does not fit.
    if (std::isnan(v)) continue;
    if (v == static_cast<double>(p->paramValues[at])) continue;
    const float f = static_cast<float>(v);
    p->paramValues[at] = f;
    if (locked) {
      p->paramValuesShared[at] = f;
      plugin_set_parameter(&p->engine, record.index, f);
    }
  }

  if (locked) stateLockRelease(p->stateLock);
}
