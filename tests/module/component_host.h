// A small host for the component tests: the host kit's component, created
// through the module's factory and driven step by step through its tables
// with each result checked, and a reference filter (the engine's own code,
// linked into the test) to compare output with.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dsp/engine.h"
#include "tests/common/fp_register.h"
#include "tests/module/module_fixture.h"
#include "tools/hostkit/memory_stream.h"
#include "tools/hostkit/mono_block.h"
#include "tools/hostkit/param_changes.h"
#include "tools/hostkit/plugin_host.h"
#include "tools/sheet/product_sheet.h"

namespace host {

using namespace vst3;

// Parameter IDs and positions and the class IDs, as the product sheet gives them.
using sheet::idBandpass;
using sheet::idCutoff;
using sheet::idHighpass;
using sheet::idInput;
using sheet::idLowpass;
using sheet::idQ;
using sheet::pBandpass;
using sheet::pCutoff;
using sheet::pHighpass;
using sheet::pInput;
using sheet::pLowpass;
using sheet::pQ;
inline constexpr const Uid& componentCid = sheet::componentClass.cid;
inline constexpr const Uid& controllerCid = sheet::controllerClass.cid;

inline uint32_t bits(float x) { return std::bit_cast<uint32_t>(x); }
inline std::string hex(float x) {
  char text[11];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(bits(x)));
  return text;
}

// Sample by sample, as bit patterns.
inline void expectSameBits(const std::vector<float>& got, const std::vector<float>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i)
    ASSERT_EQ(bits(got[i]), bits(want[i])) << "sample " << i << ": " << hex(got[i]) << " vs " << hex(want[i]);
}

inline bool allZero(const std::vector<float>& v) {
  for (float x : v)
    if (bits(x) != 0) return false;
  return true;
}

// An impulse followed by a few steps, so every coefficient shows in the output.
inline std::vector<float> testSignal(size_t n) {
  std::vector<float> v(n, 0.0f);
  for (size_t i = 0; i < n; ++i) v[i] = i == 0 ? 1.0f : (i % 37 < 5 ? 0.25f : (i % 11 == 0 ? -0.5f : 0.0f));
  return v;
}

inline std::vector<float> impulse(size_t n) {
  std::vector<float> v(n, 0.0f);
  v[0] = 1.0f;
  return v;
}

// The test signal of one block in a sequence, sign and scale changing from block to block.
inline std::vector<float> blockSignal(size_t block, size_t n) {
  std::vector<float> v = testSignal(n);
  for (size_t i = 0; i < n; ++i) v[i] *= (block % 2 ? -1.0f : 1.0f) * (1.0f + 0.125f * static_cast<float>(block));
  return v;
}

// Normalized values whose plain images are exact floats.
inline constexpr double cutoff20 = 0.0, cutoff20000 = 1.0, cutoff1000 = 0.5663233347786729;
inline constexpr double q525 = 0.5, q10 = 1.0;
inline constexpr double coeffMinusHalf = 0.25, coeffZero = 0.5, coeffHalf = 0.75, coeffOne = 1.0;

// The six plain values, in parameter order; the defaults unless changed.
struct Plain {
  float v[sheet::paramCount];
  Plain() {
    for (int k = 0; k < sheet::paramCount; ++k) v[k] = static_cast<float>(sheet::params[k].def);
  }
  float& operator[](int k) { return v[k]; }
  float operator[](int k) const { return v[k]; }
  bool operator==(const Plain& o) const {
    for (int k = 0; k < 6; ++k)
      if (bits(v[k]) != bits(o.v[k])) return false;
    return true;
  }
};

inline Plain with(Plain p, int k, float value) {
  p[k] = value;
  return p;
}

inline std::string text(const Plain& p) {
  std::string t;
  for (int k = 0; k < 6; ++k) t += (k ? " " : "") + std::to_string(p[k]);
  return t;
}

// Six floats from 24 state bytes.
inline Plain plainOf(const std::vector<unsigned char>& state) {
  Plain p;
  EXPECT_EQ(state.size(), sheet::stateSize);
  if (state.size() == sheet::stateSize) floatsFromBytes(state.data(), p.v, sheet::paramCount);
  return p;
}

inline std::vector<unsigned char> stateBytes(const Plain& p) { return floatBytes(p.v, sheet::paramCount); }

// The engine itself, driven as the component should drive it.
struct Reference {
  engine e{};
  explicit Reference(float rate, const Plain& p = Plain{}) {
    set(p);
    plugin_set_sample_rate(&e, rate);
    plugin_reset(&e);
  }
  void set(const Plain& p) {
    for (int k = 0; k < 6; ++k) plugin_set_parameter(&e, static_cast<uint64_t>(k), p[k]);
  }
  void set(uint64_t index, float value) { plugin_set_parameter(&e, index, value); }
  std::vector<float> run(const std::vector<float>& in) {
    std::vector<float> out(in.size());
    underFlushMode([&] { plugin_process(&e, in.data(), out.data(), static_cast<int32_t>(in.size())); });
    return out;
  }
};

// One component seen through its IComponent and IAudioProcessor faces.
struct Component {
  CheckedContext context;  // handed to initialize by default
  HostedComponent hosted;
  IComponent* comp = nullptr;
  IAudioProcessor* proc = nullptr;

  Component() {
    IPluginFactory* f = testFactory();
    std::string error;
    if (f) hosted.open(f, componentCid, &error);
    comp = hosted.component();
    proc = hosted.processor();
  }

  bool ok() const { return comp && proc; }

  tresult initialize() { return hosted.initialize(context.unknown()); }
  tresult initialize(FUnknown* other) { return hosted.initialize(other); }
  tresult setup(double rate) { return hosted.setup(rate, 4096, kRealtime); }
  void buses(TBool in, TBool out) {
    EXPECT_EQ(hosted.activateBus(kInput, in), kResultOk);
    EXPECT_EQ(hosted.activateBus(kOutput, out), kResultOk);
  }
  tresult activate(TBool state = 1) { return hosted.activate(state); }

  // The host's usual sequence up to the first process call.
  void start(double rate = 48000.0, TBool in = 1, TBool out = 1) {
    ASSERT_TRUE(ok());
    ASSERT_EQ(initialize(), kResultOk);
    ASSERT_EQ(setup(rate), kResultOk);
    buses(in, out);
    ASSERT_EQ(activate(), kResultOk);
  }

  tresult process(ProcessData& data) { return hosted.process(data); }

  // One block through one mono input and one mono output.
  std::vector<float> run(const std::vector<float>& input, ParamChanges* changes = nullptr) {
    std::vector<float> in = input;
    std::vector<float> out(input.size(), 7.0f);
    MonoBlock block(in.data(), out.data(), static_cast<int32>(input.size()), changes ? changes->changes() : nullptr);
    EXPECT_EQ(process(block.data), kResultOk);
    EXPECT_EQ(in, input) << "the input buffer was written";
    return out;
  }

  std::vector<unsigned char> state() {
    std::vector<unsigned char> bytes;
    EXPECT_EQ(hosted.getState(&bytes), kResultOk);
    return bytes;
  }
  tresult load(std::vector<unsigned char> bytes) { return hosted.setState(bytes); }
};

}  // namespace host
