// The controller's parameter values: count and information, conversions, its own
// copy of the plain values, and following the component's saved state.
#include <cmath>

#include "controller/controller.h"
#include "params/state.h"

using namespace vst3;

void controllerSetDefaults(controller* self) {
  for (int k = 0; k < kParameterCount; ++k) self->plainValues[k] = parameterInData[k].def;
}

int32 controllerGetParameterCount(IEditController*) { return kParameterCount; }

tresult controllerGetParameterInfo(IEditController*, int32 paramIndex, ParameterInfo* info) {
  // Taken as unsigned, a negative index is out of range too.
  if (static_cast<uint32>(paramIndex) >= static_cast<uint32>(kParameterCount)) return kResultFalse;
  if (!info) return kInvalidArgument;
  *info = parameterInfo[paramIndex];
  return kResultOk;
}

// No clamping: the host sees the curve itself. An unknown ID gives 0.
ParamValue controllerNormalizedParamToPlain(IEditController*, ParamID id, ParamValue valueNormalized) {
  const int k = parameterDataIndexById(id);
  if (k < 0) return 0.0;
  return parameterMap(parameterInData[k], valueNormalized);
}

// No clamping. An unknown ID gives 0.
ParamValue controllerPlainParamToNormalized(IEditController*, ParamID id, ParamValue plainValue) {
  const int k = parameterDataIndexById(id);
  if (k < 0) return 0.0;
  return parameterUnmap(parameterInData[k], plainValue);
}

// An unknown ID gives 0.
ParamValue controllerGetParamNormalized(IEditController* face, ParamID id) {
  const int k = parameterDataIndexById(id);
  if (k < 0) return 0.0;
  return parameterUnmap(parameterInData[k], controllerOf(face)->plainValues[k]);
}

// Stores the sanitized plain value. A NaN is refused, as the
// component skips NaN points: the view must not show what the processor never holds.
tresult controllerSetParamNormalized(IEditController* face, ParamID id, ParamValue value) {
  const int k = parameterDataIndexById(id);
  if (k < 0) return kResultFalse;
  const double plain = parameterAdjust(parameterInData[k], parameterMap(parameterInData[k], value));
  if (std::isnan(plain)) return kResultFalse;
  controllerOf(face)->plainValues[k] = plain;
  return kResultOk;
}

// Takes the first 24 bytes of the component's state; a longer stream is
// accepted, read whole but never held: a stream that claims more than it holds
// costs no memory. All six values are checked before any is stored.
tresult controllerSetComponentState(IEditController* face, IBStream* state) {
  if (!state) return kResultFalse;
  unsigned char head[kStateSize];
  int64_t length = 0;
  if (stateReadHead(state, head, &length) != 0) return kResultFalse;
  if (length < kStateSize) return kResultFalse;
  float values[kParameterCount];
  stateDecode(head, values);
  if (stateHasNaN(values)) return kResultFalse;
  controller* self = controllerOf(face);
  // By parameter position: stateDecode has placed each slot.
  for (int k = 0; k < kParameterCount; ++k)
    self->plainValues[k] = parameterAdjust(parameterInData[k], static_cast<double>(values[k]));
  return kResultOk;
}
