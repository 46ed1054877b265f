// The LV2 edition: the filter engine behind LV2's descriptor. Control values
// reach the engine as the VST 3 component passes them, so that the same plain
// values at the same block boundaries give the same output to the bit.
#include <lv2/core/lv2.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "dsp/engine.h"
#include "dsp/flush_mode.h"
#include "lv2/ports.h"
#include "params/parameters.h"

namespace {

// One instance. Plain data, zero-filled at creation; run touches nothing else.
struct lv2Plugin {
  struct engine engine;
  float values[kParameterCount];           // what last reached the engine, by parameter data position
  float seen[kParameterCount];             // each control port's value as the last run read it (NaN: none yet)
  const float* controls[kParameterCount];  // the hosts' control ports, by parameter position
  const float* input;
  float* output;
  uint8_t active;
};

// [instantiation thread] A rate the engine cannot compute coefficients at is refused here, as the
// component refuses it at set-up: every output sample would be NaN.
LV2_Handle lv2Instantiate(const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const*) {
  if (!engineRateWorks(rate)) return nullptr;
  auto* p = static_cast<lv2Plugin*>(std::calloc(1, sizeof(lv2Plugin)));
  if (!p) return nullptr;
  plugin_set_sample_rate(&p->engine, static_cast<float>(rate));
  for (int k = 0; k < kParameterCount; ++k) {
    const float v = static_cast<float>(parameterInData[k].def);
    p->values[k] = v;
    plugin_set_parameter(&p->engine, parameterInData[k].index, v);
  }
  for (float& seen : p->seen) seen = std::numeric_limits<float>::quiet_NaN();
  plugin_reset(&p->engine);
  return p;
}

// [audio thread] An index past the last port is ignored.
void lv2ConnectPort(LV2_Handle instance, uint32_t port, void* data) {
  auto* p = static_cast<lv2Plugin*>(instance);
  if (port == kPortAudioIn) {
    p->input = static_cast<const float*>(data);
  } else if (port == kPortAudioOut) {
    p->output = static_cast<float*>(data);
  } else if (port < kPortCount) {
    p->controls[port - kPortFirstControl] = static_cast<const float*>(data);
  }
}

// [instantiation thread] Every activation restarts the filter from rest.
void lv2Activate(LV2_Handle instance) {
  auto* p = static_cast<lv2Plugin*>(instance);
  plugin_reset(&p->engine);
  p->active = 1;
}

// Passes a control value that differs from what the engine has: NaN is
// skipped and the previous value kept, the rest clamped by the parameter's own
// rule and narrowed to float, as the component treats a host's change.
[[gnu::noinline]] void takeControl(lv2Plugin* p, int k, float control) {
  const int at = static_cast<int>(parameterInfoToDataIndex[k]);
  const ParameterData& record = parameterInData[at];
  const double v = parameterAdjust(record, static_cast<double>(control));
  if (std::isnan(v)) return;
  // An unchanged value must not clear the filter's memory.
  if (v == static_cast<double>(p->values[at])) return;
  const float f = static_cast<float>(v);
  p->values[at] = f;
  plugin_set_parameter(&p->engine, record.index, f);
}

// Most runs read the values of the run before: one comparison per port then,
// and no mapping. A value equal to the one seen last would come to the same
// outcome again (the clamped value of a float is that float or a bound, both
// exact in float), so only a different one, or NaN, goes further.
void takeControls(lv2Plugin* p) {
  for (int k = 0; k < kParameterCount; ++k) {
    if (!p->controls[k]) continue;
    const float control = *p->controls[k];
    if (control == p->seen[k]) continue;
    p->seen[k] = control;
    takeControl(p, k, control);
  }
}

constexpr uint32_t kLongestPart = uint32_t{1} << 30;

// [audio thread] Allocates nothing, takes no lock, never waits.
void lv2Run(LV2_Handle instance, uint32_t frames) {
  auto* p = static_cast<lv2Plugin*>(instance);
  // Denormals would cost the filter's feedback loop dearly as a signal decays.
  const flushModeKept kept = flushModeEnter();
  takeControls(p);
  if (!p->active) {
    if (p->output) std::memset(p->output, 0, sizeof(float) * frames);
  } else if (frames == 0) {
    // No buffer is touched, but a pending change still resets the filter.
    plugin_process(&p->engine, nullptr, nullptr, 0);
  } else if (p->input && p->output) {
    // The engine counts samples in an int32: a longer block goes in parts.
    const float* in = p->input;
    float* out = p->output;
    for (uint32_t left = frames; left > 0;) {
      const uint32_t part = left < kLongestPart ? left : kLongestPart;
      plugin_process(&p->engine, in, out, static_cast<int32_t>(part));
      in += part;
      out += part;
      left -= part;
    }
  } else if (p->output) {
    // Nothing to filter from: the engine keeps its change pending.
    std::memset(p->output, 0, sizeof(float) * frames);
  }
  flushModeLeave(kept);
}

// [instantiation thread]
void lv2Deactivate(LV2_Handle instance) { static_cast<lv2Plugin*>(instance)->active = 0; }

// [instantiation thread]
void lv2Cleanup(LV2_Handle instance) { std::free(instance); }

// [any thread] No extension: the controls are plain ports.
const void* lv2ExtensionData(const char*) { return nullptr; }

const LV2_Descriptor lv2PluginDescriptor = {
    .URI = QF_LV2_URI,
    .instantiate = lv2Instantiate,
    .connect_port = lv2ConnectPort,
    .activate = lv2Activate,
    .run = lv2Run,
    .deactivate = lv2Deactivate,
    .cleanup = lv2Cleanup,
    .extension_data = lv2ExtensionData,
};

}  // namespace

// [any thread]
LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
  return index == 0 ? &lv2PluginDescriptor : nullptr;
}
