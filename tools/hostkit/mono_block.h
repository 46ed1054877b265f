// One process call's data as a host lays it out for a mono plug-in: one bus
// of one channel each way over the caller's buffers.
#pragma once

#include <cstdint>

#include "vst3/interfaces.h"

struct MonoBlock {
  float* input = nullptr;
  float* output = nullptr;
  vst3::AudioBusBuffers inBus{};
  vst3::AudioBusBuffers outBus{};
  vst3::ProcessData data{};

  MonoBlock(float* in, float* out, int32_t count, vst3::IParameterChanges* changes,
            int32_t processMode = vst3::kRealtime)
      : input(in), output(out) {
    inBus.numChannels = 1;
    inBus.channelBuffers32 = &input;
    outBus.numChannels = 1;
    outBus.channelBuffers32 = &output;
    data.processMode = processMode;
    data.symbolicSampleSize = vst3::kSample32;
    data.numSamples = count;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    data.inputParameterChanges = changes;
  }
  MonoBlock(const MonoBlock&) = delete;
  MonoBlock& operator=(const MonoBlock&) = delete;
};
