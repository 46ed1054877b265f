// The process call: activation, output against the engine bit for bit under
// automation, in-place buffers and the floating-point mode.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/module/component_host.h"

using namespace vst3;
using namespace host;

namespace {

std::vector<float> fromBits(std::initializer_list<uint32_t> patterns) {
  std::vector<float> v;
  for (uint32_t b : patterns) v.push_back(std::bit_cast<float>(b));
  return v;
}

std::vector<float> head(const std::vector<float>& v, size_t n) { return {v.begin(), v.begin() + n}; }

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
