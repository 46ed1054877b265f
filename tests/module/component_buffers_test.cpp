// The process call with host buffers as a host may lay them out: buses and
// channels of every shape, a bus off at activation, and blocks without samples.
#include <gtest/gtest.h>

#include <climits>
#include <deque>

#include "tests/module/component_host.h"

using namespace vst3;
using namespace host;

namespace {

// Host buffers as a host may lay them out: any number of buses and channels,
// missing arrays and missing channels. Storage is stable so pointers hold.
struct HostBuffers {
  std::deque<std::vector<float>> storage;
  std::deque<std::vector<float*>> channelArrays;
  std::vector<AudioBusBuffers> inputs, outputs;

  float* channel(const std::vector<float>& content) { return storage.emplace_back(content).data(); }
  // A bus with these channels; a null entry is a channel without a buffer.
  AudioBusBuffers bus(std::vector<float*> channels) {
    AudioBusBuffers b{};
    b.numChannels = static_cast<int32>(channels.size());
    b.channelBuffers32 = channelArrays.emplace_back(std::move(channels)).data();
    return b;
  }
};

struct ShapeCase {
  const char* name;
  // Builds the buffers; returns the input channel the filter should read, or
  // none when the block must come out silent.
  const float* (*build)(HostBuffers& h, const std::vector<float>& signal, ProcessData& data);
};

constexpr size_t kShapeBlock = 64;
const std::vector<float> garbage(kShapeBlock, 7.0f);

void plainOutputs(HostBuffers& h, ProcessData& data, int channels = 1) {
  std::vector<float*> outs;
  for (int k = 0; k < channels; ++k) outs.push_back(h.channel(garbage));
  h.outputs = {h.bus(outs)};
  data.numOutputs = 1;
}

const ShapeCase shapeCases[] = {
    {"second output channel",
     [](HostBuffers& h, const std::vector<float>& s, ProcessData& d) -> const float* {
       float* in = h.channel(s);
       h.inputs = {h.bus({in})};
       d.numInputs = 1;
       plainOutputs(h, d, 2);
       return in;
     }},
    {"second input channel",
     [](HostBuffers& h, const std::vector<float>& s, ProcessData& d) -> const float* {
       float* in = h.channel(s);
       h.inputs = {h.bus({in, h.channel(garbage)})};
       d.numInputs = 1;
       plainOutputs(h, d);
       return in;
     }},
    {"second output bus",
     [](HostBuffers& h, const std::vector<float>& s, ProcessData& d) -> const float* {
       float* in = h.channel(s);
       h.inputs = {h.bus({in})};
       d.numInputs = 1;
       h.outputs = {h.bus({h.channel(garbage)}), h.bus({h.channel(garbage), h.channel(garbage)})};
       d.numOutputs = 2;
       return in;
     }},
    {"first input bus without channels",
     [](HostBuffers& h, const std::vector<float>& s, ProcessData& d) -> const float* {
       float* in = h.channel(s);
       h.inputs = {h.bus({}), h.bus({in})};
       d.numInputs = 2;
       plainOutputs(h, d);
       return in;
     }},
    {"no input bus",
     [](HostBuffers& h, const std::vector<float>&, ProcessData& d) -> const float* {
       d.numInputs = 0;
       plainOutputs(h, d);
       return nullptr;
     }},
    {"input bus list missing",
     [](HostBuffers& h, const std::vector<float>&, ProcessData& d) -> const float* {
       d.numInputs = 1;  // and no array
       plainOutputs(h, d);
       return nullptr;
     }},
    {"input bus without channel array",
     [](HostBuffers& h, const std::vector<float>&, ProcessData& d) -> const float* {
       AudioBusBuffers b{};
       b.numChannels = 1;
       h.inputs = {b};
       d.numInputs = 1;
       plainOutputs(h, d);
       return nullptr;
     }},
    {"input channel without buffer",
     [](HostBuffers& h, const std::vector<float>& s, ProcessData& d) -> const float* {
       h.inputs = {h.bus({nullptr, h.channel(s)})};
       d.numInputs = 1;
       plainOutputs(h, d);
       return nullptr;
     }},
    {"input channel count negative",
     [](HostBuffers& h, const std::vector<float>& s, ProcessData& d) -> const float* {
       h.inputs = {h.bus({h.channel(s)})};
       h.inputs[0].numChannels = -1;
       d.numInputs = 1;
       plainOutputs(h, d);
       return nullptr;
     }},
    {"first output channel without buffer",
     [](HostBuffers& h, const std::vector<float>& s, ProcessData& d) -> const float* {
       h.inputs = {h.bus({h.channel(s)})};
       d.numInputs = 1;
       h.outputs = {h.bus({nullptr, h.channel(garbage)})};
       d.numOutputs = 1;
       return nullptr;
     }},
    {"output bus list missing",
     [](HostBuffers& h, const std::vector<float>& s, ProcessData& d) -> const float* {
       h.inputs = {h.bus({h.channel(s)})};
       d.numInputs = 1;
       d.numOutputs = 1;  // and no array
       return nullptr;
     }},
    {"output bus without channel array",
     [](HostBuffers& h, const std::vector<float>& s, ProcessData& d) -> const float* {
       h.inputs = {h.bus({h.channel(s)})};
       d.numInputs = 1;
       AudioBusBuffers b{};
       b.numChannels = 2;
       h.outputs = {b};
       d.numOutputs = 1;
       return nullptr;
     }},
};

// Each shape, with a parameter change in the same block: the filter runs from
// the first input channel into the first output channel and every other
// output channel is silenced, or, without both channels, all outputs are
// silent and the change waits for the next block that runs the filter.
TEST(ComponentProcess, HostBuffersOfEveryShape) {
  for (const ShapeCase& k : shapeCases) {
    SCOPED_TRACE(k.name);
    Component c;
    c.start(48000.0);
    Reference ref(48000.0f);
    expectSameBits(c.run(testSignal(32)), ref.run(testSignal(32)));  // the filter is ringing

    ParamChanges changes;
    changes.point(idInput, 0, coeffMinusHalf);
    ref.set(pInput, -0.5f);
    HostBuffers h;
    ProcessData data{};
    data.numSamples = kShapeBlock;
    data.inputParameterChanges = changes.changes();
    const std::vector<float> signal = blockSignal(3, kShapeBlock);
    const float* used = k.build(h, signal, data);
    data.inputs = h.inputs.empty() ? nullptr : h.inputs.data();
    data.outputs = h.outputs.empty() ? nullptr : h.outputs.data();
    std::vector<std::vector<float>> inputsBefore;
    for (const AudioBusBuffers& bus : h.inputs)
      for (int32 ch = 0; ch < bus.numChannels; ++ch)
        if (bus.channelBuffers32 && bus.channelBuffers32[ch])
          inputsBefore.emplace_back(bus.channelBuffers32[ch], bus.channelBuffers32[ch] + kShapeBlock);
    ASSERT_EQ(c.process(data), kResultOk);

    const std::vector<float> want = used ? ref.run(signal) : std::vector<float>(kShapeBlock, 0.0f);
    bool first = true;
    for (const AudioBusBuffers& bus : h.outputs) {
      if (!bus.channelBuffers32) continue;
      for (int32 ch = 0; ch < bus.numChannels; ++ch) {
        const float* out = bus.channelBuffers32[ch];
        if (!out) {
          first = false;
          continue;
        }
        std::vector<float> got(out, out + kShapeBlock);
        if (first)
          expectSameBits(got, want);
        else
          EXPECT_TRUE(allZero(got)) << "bus channel " << ch;
        first = false;
      }
    }
    size_t n = 0;
    for (const AudioBusBuffers& bus : h.inputs)
      for (int32 ch = 0; ch < bus.numChannels; ++ch)
        if (bus.channelBuffers32 && bus.channelBuffers32[ch]) {
          EXPECT_EQ(std::vector<float>(bus.channelBuffers32[ch], bus.channelBuffers32[ch] + kShapeBlock),
                    inputsBefore[n++])
              << "inputs are only read";
        }

    // The change was kept: the next ordinary block hears it either way.
    expectSameBits(c.run(testSignal(32)), ref.run(testSignal(32)));
  }
}

// Silence when a bus was off at activation: every channel of every output bus.
TEST(ComponentProcess, NotReadyWritesSilenceEverywhere) {
  Component c;
  c.start(48000.0, 1, 0);
  HostBuffers h;
  ProcessData data{};
  data.numSamples = kShapeBlock;
  h.inputs = {h.bus({h.channel(testSignal(kShapeBlock))})};
  h.outputs = {h.bus({h.channel(garbage), h.channel(garbage)}), h.bus({h.channel(garbage)})};
  data.numInputs = 1;
  data.numOutputs = 2;
  data.inputs = h.inputs.data();
  data.outputs = h.outputs.data();
  ASSERT_EQ(c.process(data), kResultOk);
  for (const std::vector<float>& channel : h.storage)
    if (&channel != &h.storage.front()) {
      EXPECT_TRUE(allZero(channel));
    }
  EXPECT_EQ(h.storage.front(), testSignal(kShapeBlock));

  // Nothing to write into, nothing written: no pointer of an earlier call is used.
  ProcessData bare{};
  bare.numSamples = kShapeBlock;
  bare.numInputs = bare.numOutputs = 1;
  EXPECT_EQ(c.process(bare), kResultOk);
}

// A block without samples touches no buffer (the host gives none here), yet a
// change in it reaches the filter, which restarts from rest.
TEST(ComponentProcess, EmptyBlockAppliesPendingChange) {
  for (int32 numSamples : {0, -1, INT32_MIN}) {
    for (bool withChange : {true, false}) {
      SCOPED_TRACE(std::to_string(numSamples) + (withChange ? " with change" : " without change"));
      Component c;
      c.start(48000.0);
      ParamChanges ringing;
      ringing.point(idQ, 0, q10).point(idInput, 0, coeffZero).point(idLowpass, 0, coeffOne);
      c.run(impulse(64), &ringing);

      ParamChanges changes;
      if (withChange) changes.point(idQ, 0, q525);
      ProcessData empty{};
      empty.numSamples = numSamples;
      empty.numInputs = empty.numOutputs = 1;  // and no arrays: touching them would crash
      empty.inputParameterChanges = changes.changes();
      ASSERT_EQ(c.process(empty), kResultOk);

      const std::vector<float> after = c.run(std::vector<float>(64, 0.0f));
      EXPECT_EQ(allZero(after), withChange) << "the filter memory is cleared only by a change";
      EXPECT_EQ(plainOf(c.state())[pQ], withChange ? 5.25f : 10.0f);
    }
  }
}

}  // namespace
