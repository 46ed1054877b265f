// A small host for the component tests: creates the component through the
// module's factory, drives it through its tables only, and keeps a reference
// filter (the engine's own code, linked into the test) to compare output with.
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

namespace host {

using namespace vst3;

// Parameter IDs and class ID as a host knows them.
inline constexpr ParamID idCutoff = 0x6a566fcd;
inline constexpr ParamID idQ = 0x71;
inline constexpr ParamID idInput = 0x691a45;
inline constexpr ParamID idLowpass = 0x6c1b04;
inline constexpr ParamID idBandpass = 0x62188e;
inline constexpr ParamID idHighpass = 0x681a08;
inline constexpr Uid componentCid = uidFromWords(0x178C2721, 0x95E6EEA8, 0x716FBEB2, 0x99CBB687);
inline constexpr Uid controllerCid = uidFromWords(0x37749A4D, 0x4AA41574, 0x17EA4DAF, 0x6C935C59);

inline const char* bytesOf(const Uid& id) { return reinterpret_cast<const char*>(id.bytes); }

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

// Parameter positions.
enum { pCutoff, pQ, pInput, pLowpass, pBandpass, pHighpass };

// The six plain values, in parameter order; the defaults unless changed.
struct Plain {
  float v[6] = {1000.0f, 0.5f, 1.0f, 0.0f, 0.0f, 0.0f};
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
  EXPECT_EQ(state.size(), 24u);
  if (state.size() == 24) std::memcpy(p.v, state.data(), 24);
  return p;
}

inline std::vector<unsigned char> stateBytes(const Plain& p) {
  return floatBytes({p[0], p[1], p[2], p[3], p[4], p[5]});
}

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

// The host context handed to initialize; the component only keeps it as a mark.
inline tresult contextQuery(FUnknown*, const char*, void** obj) {
  if (obj) *obj = nullptr;
  return kNoInterface;
}
inline uint32 contextCount(FUnknown*) { return 1; }
inline const FUnknownVtbl contextVtbl = {{contextQuery, contextCount, contextCount}};
inline FUnknown hostContext = {&contextVtbl};

// One component seen through its IComponent and IAudioProcessor faces.
struct Component {
  IComponent* comp = nullptr;
  IAudioProcessor* proc = nullptr;

  Component() {
    IPluginFactory* f = testFactory();
    if (!f) return;
    void* obj = nullptr;
    if (f->vtbl->createInstance(f, bytesOf(componentCid), bytesOf(iidIComponent), &obj) != kResultOk) return;
    comp = static_cast<IComponent*>(obj);
    if (comp->vtbl->unknown.queryInterface(comp, bytesOf(iidIAudioProcessor), &obj) == kResultOk)
      proc = static_cast<IAudioProcessor*>(obj);
  }
  ~Component() {
    if (proc) proc->vtbl->unknown.release(proc);
    if (comp) comp->vtbl->unknown.release(comp);
  }
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  bool ok() const { return comp && proc; }

  tresult initialize(FUnknown* context = &hostContext) { return comp->vtbl->base.initialize(comp, context); }
  tresult setup(double rate) {
    ProcessSetup s{kRealtime, kSample32, 4096, rate};
    return proc->vtbl->setupProcessing(proc, &s);
  }
  void buses(TBool in, TBool out) {
    EXPECT_EQ(comp->vtbl->activateBus(comp, kAudio, kInput, 0, in), kResultOk);
    EXPECT_EQ(comp->vtbl->activateBus(comp, kAudio, kOutput, 0, out), kResultOk);
  }
  tresult activate(TBool state = 1) { return comp->vtbl->setActive(comp, state); }

  // The host's usual sequence up to the first process call.
  void start(double rate = 48000.0, TBool in = 1, TBool out = 1) {
    ASSERT_TRUE(ok());
    ASSERT_EQ(initialize(), kResultOk);
    ASSERT_EQ(setup(rate), kResultOk);
    buses(in, out);
    ASSERT_EQ(activate(), kResultOk);
  }

  tresult process(ProcessData& data) { return proc->vtbl->process(proc, &data); }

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
    MemoryStream s;
    EXPECT_EQ(comp->vtbl->getState(comp, s.stream()), kResultOk);
    return s.data;
  }
  tresult load(std::vector<unsigned char> bytes) {
    MemoryStream s(std::move(bytes));
    return comp->vtbl->setState(comp, s.stream());
  }
};

}  // namespace host
