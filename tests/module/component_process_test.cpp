// The process call: activation, output against the engine bit for bit, host
// buffers of every shape, empty blocks and the floating-point mode.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <deque>

#include "tests/module/component_host.h"

using namespace vst3;
using namespace host;

namespace {

std::vector<float> impulse(size_t n) {
  std::vector<float> v(n, 0.0f);
  v[0] = 1.0f;
  return v;
}

std::vector<float> fromBits(std::initializer_list<uint32_t> patterns) {
  std::vector<float> v;
  for (uint32_t b : patterns) v.push_back(std::bit_cast<float>(b));
  return v;
}

std::vector<float> head(const std::vector<float>& v, size_t n) { return {v.begin(), v.begin() + n}; }

// Normalized values whose plain images are exact floats.
constexpr double cutoff20 = 0.0, cutoff20000 = 1.0, cutoff1000 = 0.5663233347786729;
constexpr double q525 = 0.5, q10 = 1.0;
constexpr double coeffMinusHalf = 0.25, coeffZero = 0.5, coeffHalf = 0.75, coeffOne = 1.0;

TEST(ComponentProcess, ImpulseResponsesMatchTheReference) {
  // Pass-through defaults at 48000 Hz.
  {
    Component c;
    c.start(48000.0);
    expectSameBits(head(c.run(impulse(16)), 4), fromBits({0x3F7FFFF8, 0xB5600000, 0xB59486A7, 0xB5AE6836}));
  }
  // Lowpass at 48000 Hz: cutoff 1000, Q 0.7071, lowpass coefficient 1, input coefficient 0, set by the host.
  {
    Component c;
    c.start(48000.0);
    ParamChanges changes;
    const double q = static_cast<double>(std::bit_cast<float>(0x3F350481u));
    changes.point(idCutoff, 0, cutoff1000)
        .point(idQ, 0, (q - 0.5) / 9.5)
        .point(idInput, 0, coeffZero)
        .point(idLowpass, 0, coeffOne);
    expectSameBits(head(c.run(impulse(16), &changes), 5),
                   fromBits({0x3B7F1232, 0x3C735548, 0x3CE24F61, 0x3D1AE607, 0x3D3B3243}));
    Plain lowpass;
    lowpass[pQ] = std::bit_cast<float>(0x3F350481u);
    lowpass[pInput] = 0.0f;
    lowpass[pLowpass] = 1.0f;
    EXPECT_EQ(plainOf(c.state()), lowpass) << text(plainOf(c.state()));
  }
}

TEST(ComponentProcess, SampleRateReachesTheEngineAtActivation) {
  Component c;
  ASSERT_TRUE(c.ok());
  ASSERT_EQ(c.initialize(), kResultOk);
  c.buses(1, 1);
  // No setupProcessing yet: the filter runs at 44100 Hz.
  ASSERT_EQ(c.activate(), kResultOk);
  EXPECT_EQ(bits(c.run(impulse(4))[0]), 0x3F7FFFFCu);

  // A new rate waits for the next activation; a change restarts the filter at the old one.
  ASSERT_EQ(c.setup(48000.000001), kResultOk);  // rounds to the float 48000
  ParamChanges changes;
  changes.point(idInput, 0, coeffMinusHalf);
  expectSameBits(c.run(impulse(16), &changes), Reference(44100.0f, with(Plain{}, pInput, -0.5f)).run(impulse(16)));
  ASSERT_EQ(c.activate(), kResultOk);
  expectSameBits(c.run(impulse(16)), Reference(48000.0f, with(Plain{}, pInput, -0.5f)).run(impulse(16)));

  // Deactivation touches nothing; refused calls change nothing.
  ASSERT_EQ(c.setup(44100.0), kResultOk);
  ASSERT_EQ(c.activate(0), kResultOk);
  changes.clear();
  changes.point(idInput, 0, coeffOne);
  expectSameBits(c.run(impulse(16), &changes), Reference(48000.0f).run(impulse(16)));
  EXPECT_EQ(c.proc->vtbl->setupProcessing(c.proc, nullptr), kInvalidArgument);
  EXPECT_EQ(c.proc->vtbl->process(c.proc, nullptr), kInvalidArgument);
  // Rates the filter cannot run at are refused and leave the last good one.
  for (double rate : {0.0, -0.0, -48000.0, std::nan(""), HUGE_VAL, -HUGE_VAL, 1e39, 2 * sheet::maxSampleRate,
                      sheet::minSampleRate / 2, 1e-40})
    EXPECT_EQ(c.setup(rate), kInvalidArgument) << rate;
  ASSERT_EQ(c.activate(), kResultOk);
  EXPECT_EQ(bits(c.run(impulse(4))[0]), 0x3F7FFFFCu);
}

// The ends of the accepted range still give a working filter, also after a
// change that recomputes the coefficients under the process call's flush mode.
TEST(ComponentProcess, AcceptedRatesGiveFiniteOutput) {
  for (double rate : {sheet::minSampleRate, 22050.0, 1e9, sheet::maxSampleRate}) {
    SCOPED_TRACE(rate);
    Component c;
    c.start(rate);
    for (double q : {0.0, 1.0}) {
      ParamChanges changes;
      changes.point(idCutoff, 0, 1.0).point(idQ, 0, q).point(idHighpass, 0, 1.0).point(idBandpass, 0, 0.0);
      for (float v : c.run(testSignal(256), &changes)) ASSERT_TRUE(std::isfinite(v));
    }
  }
}

// One block of host automation: points before it, points inside it.
struct Step {
  ParamID id;
  int32 offset;
  double normalized;
  int position;  // where the plain value lands
  float plain;
};

struct AutomatedBlock {
  std::vector<Step> steps;
};

// Blocks of host automation; the reference engine hears each offset-0 point
// before its block and each queue's last later point after it.
const std::vector<AutomatedBlock> automation = {
    {{}},
    {{{idQ, 0, q525, pQ, 5.25f},
      {idLowpass, 0, coeffHalf, pLowpass, 0.5f},
      {idInput, 0, coeffMinusHalf, pInput, -0.5f}}},
    {{{idCutoff, 0, cutoff20, pCutoff, 20.0f}, {idBandpass, 100, coeffOne, pBandpass, 1.0f}}},
    {{}},
    {{{idCutoff, 0, cutoff20000, pCutoff, 20000.0f},
      {idHighpass, 0, coeffHalf, pHighpass, 0.5f},
      {idHighpass, 50, coeffMinusHalf, pHighpass, -0.5f}}},
    {{{idQ, 0, q10, pQ, 10.0f}, {idCutoff, 3, cutoff1000, pCutoff, 1000.0f}}},
    {{}},
};

std::vector<float> blockSignal(size_t block, size_t n) {
  std::vector<float> v = testSignal(n);
  for (size_t i = 0; i < n; ++i) v[i] *= (block % 2 ? -1.0f : 1.0f) * (1.0f + 0.125f * static_cast<float>(block));
  return v;
}

void fill(ParamChanges& changes, const AutomatedBlock& block) {
  changes.clear();
  for (const Step& s : block.steps) changes.point(s.id, s.offset, s.normalized);
}

TEST(ComponentProcess, AutomatedBlocksMatchTheEngine) {
  Component c;
  c.start(48000.0);
  Reference ref(48000.0f);
  ParamChanges changes;
  Plain expected;
  for (size_t b = 0; b < automation.size(); ++b) {
    SCOPED_TRACE("block " + std::to_string(b));
    fill(changes, automation[b]);
    for (const Step& s : automation[b].steps)
      if (s.offset == 0) ref.set(static_cast<uint64_t>(s.position), s.plain);
    const std::vector<float> in = blockSignal(b, 128);
    expectSameBits(c.run(in, &changes), ref.run(in));
    // After the block: each queue's last point, if it lies inside the block.
    for (const Step& s : automation[b].steps) expected[s.position] = s.plain;
    for (const Step& s : automation[b].steps)
      if (s.offset > 0) ref.set(static_cast<uint64_t>(s.position), s.plain);
    EXPECT_EQ(plainOf(c.state()), expected) << text(plainOf(c.state()));
  }
}

TEST(ComponentProcess, InPlaceEqualsSeparateBuffers) {
  Component separate, inPlace;
  separate.start(44100.0);
  inPlace.start(44100.0);
  ParamChanges changes;
  for (size_t b = 0; b < automation.size(); ++b) {
    SCOPED_TRACE("block " + std::to_string(b));
    fill(changes, automation[b]);
    const std::vector<float> in = blockSignal(b, 96);
    const std::vector<float> want = separate.run(in, &changes);

    std::vector<float> buffer = in;
    float* channel = buffer.data();
    AudioBusBuffers inBus{}, outBus{};
    inBus.numChannels = outBus.numChannels = 1;
    inBus.channelBuffers32 = outBus.channelBuffers32 = &channel;
    ProcessData data{};
    data.numSamples = static_cast<int32>(buffer.size());
    data.numInputs = data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    data.inputParameterChanges = changes.changes();
    ASSERT_EQ(inPlace.process(data), kResultOk);
    expectSameBits(buffer, want);
  }
}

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

// The floating-point register around a process call (MXCSR; FPCR and FPSR on
// AArch64): the flush mode inside, the host's own mode bits restored after,
// every other bit as the call left it.
TEST(ComponentProcess, FloatingPointModeRestoredWithFlagsKept) {
  constexpr uint32_t kModes = kFpFlushModes, kFlags = kFpFlags, kDivideByZero = kFpDivideByZero;
  Component c;
  c.start(48000.0);
  ParamChanges changes;
  uint32_t inside = 0;
  changes.onCount = [&] {
    if (!inside) inside = fpRegisterRead();
    volatile float zero = 0.0f;
    volatile float inf = 1.0f / zero;  // raises divide-by-zero inside the call
    (void)inf;
  };
  changes.point(idQ, 0, q525);
  std::vector<float> in = testSignal(64), out(64);
  MonoBlock block(in.data(), out.data(), 64, changes.changes());
  ProcessData& data = block.data;

  for (uint32_t before : kFpModeCases) {
    inside = 0;
    const uint32_t saved = fpRegisterRead();
    fpRegisterWrite(before);
    const tresult r = c.process(data);
    const uint32_t after = fpRegisterRead();
    fpRegisterWrite(saved);
    SCOPED_TRACE(testing::Message() << std::hex << "before 0x" << before << " inside 0x" << inside << " after 0x"
                                    << after);
    EXPECT_EQ(r, kResultOk);
    EXPECT_EQ(inside & ~kFlags, (before | kModes) & ~kFlags);
    EXPECT_EQ(after & ~kFlags, before & ~kFlags);
    EXPECT_EQ(after & before & kFlags, before & kFlags) << "flags raised before the call stay raised";
    EXPECT_TRUE(after & kDivideByZero) << "flags raised during the call stay raised";
  }
}

// A mode bit that the host's own code changes during the call (here, in its
// parameter queue) is left as it changed it: only the flush mode is put back.
TEST(ComponentProcess, FloatingPointModeChangedInsideTheCallStays) {
  Component c;
  c.start(48000.0);
  ParamChanges changes;
  changes.onCount = [] { fpRegisterWrite(fpRegisterRead() | kFpRoundTowardZero); };
  changes.point(idQ, 0, q525);
  for (uint32_t before : kFpModeCases) {
    if ((before & kFpRoundTowardZero) == kFpRoundTowardZero) continue;
    const uint32_t saved = fpRegisterRead();
    fpRegisterWrite(before);
    const std::vector<float> out = c.run(testSignal(16), &changes);
    const uint32_t after = fpRegisterRead();
    fpRegisterWrite(saved);
    SCOPED_TRACE(testing::Message() << std::hex << "before 0x" << before << " after 0x" << after);
    EXPECT_EQ(after & kFpRoundTowardZero, kFpRoundTowardZero);
    EXPECT_EQ(after & kFpFlushModes, before & kFpFlushModes);
  }
}

}  // namespace
