// Activation and the process call: the frame around the filter engine.
#include <cmath>
#include <cstring>

#include "dsp/flush_mode.h"
#include "processor/plugin.h"

using namespace vst3;

namespace {

// The first channel that the host's buses carry, or none. A bus that claims
// channels but gives no buffer array counts as giving a missing channel.
float* firstChannel(const AudioBusBuffers* buses, int32 count) {
  if (!buses) return nullptr;
  for (int32 b = 0; b < count; ++b)
    if (buses[b].numChannels > 0) return buses[b].channelBuffers32 ? buses[b].channelBuffers32[0] : nullptr;
  return nullptr;
}

// Zeros every output channel the host gave, except the one the filter wrote.
void silence(const AudioBusBuffers* buses, int32 count, int32 numSamples, const float* filtered) {
  if (!buses) return;
  for (int32 b = 0; b < count; ++b) {
    if (!buses[b].channelBuffers32) continue;
    for (int32 c = 0; c < buses[b].numChannels; ++c) {
      float* channel = buses[b].channelBuffers32[c];
      if (channel && channel != filtered) std::memset(channel, 0, sizeof(float) * static_cast<size_t>(numSamples));
    }
  }
}

}  // namespace

// Reaches the engine at the next activation. A rate outside the engine's
// working range is refused.
tresult pluginSetupProcessing(IAudioProcessor* self, ProcessSetup* setup) {
  if (!setup) return kInvalidArgument;
  const double rate = setup->sampleRate;
  if (!engineRateWorks(rate)) return kInvalidArgument;
  pluginOf(self)->sampleRate = static_cast<float>(rate);
  return kResultOk;
}

// Every activation restarts the filter from rest.
tresult pluginSetActive(IComponent* self, TBool state) {
  if (!state) return kResultOk;
  plugin* p = pluginOf(self);
  p->ready = p->inputActive != 0 && p->outputActive != 0 ? 1 : 0;
  plugin_set_sample_rate(&p->engine, p->sampleRate);
  plugin_reset(&p->engine);
  return kResultOk;
}

tresult pluginSetProcessing(IAudioProcessor*, TBool) { return kNotImplemented; }

tresult pluginProcess(IAudioProcessor* self, ProcessData* data) {
  if (!data) return kInvalidArgument;
  plugin* p = pluginOf(self);

  // Denormals would cost the filter's feedback loop dearly as a signal decays.
  const flushModeKept kept = flushModeEnter();

  processParams(p, data, true);

  const int32 numSamples = data->numSamples;
  if (p->ready) {
    if (numSamples <= 0) {
      // No buffer is touched, but a pending change still resets the filter.
      plugin_process(&p->engine, nullptr, nullptr, 0);
    } else {
      // Only pointers of this call are used: one channel each way, the rest silent.
      p->inputs[0] = firstChannel(data->inputs, data->numInputs);
      p->outputs[0] = firstChannel(data->outputs, data->numOutputs);
      if (p->inputs[0] && p->outputs[0]) {
        plugin_process(&p->engine, p->inputs[0], p->outputs[0], numSamples);
        silence(data->outputs, data->numOutputs, numSamples, p->outputs[0]);
      } else {
        // Nothing to filter from or into: the engine keeps its change pending.
        silence(data->outputs, data->numOutputs, numSamples, nullptr);
      }
    }
  } else if (numSamples > 0) {
    silence(data->outputs, data->numOutputs, numSamples, nullptr);
  }

  processParams(p, data, false);

  flushModeLeave(kept);
  return kResultOk;
}
