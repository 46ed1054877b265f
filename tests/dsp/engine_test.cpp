#include "dsp/engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "test_util.h"
#include "tests/common/fp_register.h"

namespace {

// The component embeds the record and relies on its field order.
static_assert(offsetof(engine, fs) == 0);
static_assert(offsetof(engine, cutoff) == 4);
static_assert(offsetof(engine, q) == 8);
static_assert(offsetof(engine, inputCoeff) == 12);
static_assert(offsetof(engine, lowpassCoeff) == 16);
static_assert(offsetof(engine, bandpassCoeff) == 20);
static_assert(offsetof(engine, highpassCoeff) == 24);
static_assert(offsetof(engine, s1) == 28);
static_assert(offsetof(engine, s2) == 32);
static_assert(offsetof(engine, b0) == 36);
static_assert(offsetof(engine, b1) == 40);
static_assert(offsetof(engine, b2) == 44);
static_assert(offsetof(engine, a1) == 48);
static_assert(offsetof(engine, a2) == 52);
static_assert(offsetof(engine, changed) == 56);

// A resonant mix of all four outputs, so every coefficient matters.
constexpr filterSetup resonantMix{48000.0f, 3000.0f, 6.0f, 0.5f, -0.25f, 0.75f, 0.3f};

// Deterministic test signal in [-1, 1).
std::vector<float> noise(size_t count, uint32_t seed = 12345u) {
  std::vector<float> out(count);
  for (float& v : out) {
    seed = seed * 1664525u + 1013904223u;
    v = static_cast<float>(static_cast<int32_t>(seed)) * (1.0f / 2147483648.0f);
  }
  return out;
}

// An engine configured and run over some signal, so its state is not zero.
engine ringingEngine(const filterSetup& s) {
  engine e{};
  configure(e, s);
  std::vector<float> in = noise(64);
  std::vector<float> out(in.size());
  plugin_process(&e, in.data(), out.data(), static_cast<int32_t>(in.size()));
  return e;
}

struct impulseCase {
  const char* name;
  filterSetup setup;
  std::vector<uint32_t> response;
  bool checkState;
  uint32_t s1, s2;
};

// The first block after configuration applies the change and starts from a
// cleared state, whatever the state held.
TEST(Engine, ImpulseResponse) {
  const impulseCase cases[] = {
      {"lowpass",
       lowpass48k,
       {0x3B7F1232u, 0x3C735548u, 0x3CE24F61u, 0x3D1AE607u, 0x3D3B3243u},
       true,
       0x3D53231Bu,
       0xBD1BA736u},  // 0.051547151, -0.038001262
      {"defaults", defaults48k, {0x3F7FFFF8u, 0xB5600000u, 0xB59486A7u, 0xB5AE6836u}, false, 0u, 0u},
  };
  for (const impulseCase& c : cases) {
    SCOPED_TRACE(c.name);
    engine e = ringingEngine(resonantMix);
    configure(e, c.setup);
    std::vector<float> in(c.response.size(), 0.0f);
    in[0] = 1.0f;
    std::vector<float> out(in.size());
    plugin_process(&e, in.data(), out.data(), static_cast<int32_t>(in.size()));
    for (size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(hexOf(out[i]), hexBits(c.response[i])) << "sample " << i;
    }
    if (c.checkState) {
      EXPECT_EQ(hexOf(e.s1), hexBits(c.s1));
      EXPECT_EQ(hexOf(e.s2), hexBits(c.s2));
    }
  }
}

// No samples are touched, but a pending change is applied all the same.
TEST(Engine, EmptyOrNegativeCountAppliesPendingChange) {
  engine expected{};
  configure(expected, lowpass48k);
  plugin_reset(&expected);

  for (int32_t count : {0, -1, -512, INT32_MIN}) {
    SCOPED_TRACE(count);
    engine e = ringingEngine(resonantMix);
    configure(e, lowpass48k);
    float in[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    float out[4] = {-7.0f, -7.0f, -7.0f, -7.0f};
    plugin_process(&e, in, out, count);
    EXPECT_EQ(e.changed, 0);
    EXPECT_EQ(std::memcmp(&e, &expected, offsetof(engine, changed)), 0)
        << "b0 " << hexOf(e.b0) << " s1 " << hexOf(e.s1) << " s2 " << hexOf(e.s2);
    for (float v : out) {
      EXPECT_EQ(v, -7.0f);
    }
  }
}

// The six inputs go to their own fields and nowhere else.
TEST(Engine, SetParameterWritesOneField) {
  float engine::*const fields[] = {
      &engine::cutoff,        &engine::q, &engine::inputCoeff, &engine::lowpassCoeff, &engine::bandpassCoeff,
      &engine::highpassCoeff,
  };
  for (uint64_t index = 0; index < 6; ++index) {
    SCOPED_TRACE(index);
    engine e = ringingEngine(resonantMix);
    engine before = e;
    plugin_set_parameter(&e, index, 123.25f);
    EXPECT_EQ(e.changed, 1);
    before.*fields[index] = 123.25f;
    EXPECT_EQ(std::memcmp(&e, &before, offsetof(engine, changed)), 0);
  }
}

// An index past the table changes nothing at all, the flag included.
TEST(Engine, SetParameterIgnoresUnknownIndex) {
  for (uint8_t changed : {uint8_t{0}, uint8_t{1}}) {
    for (uint64_t index : {uint64_t{6}, uint64_t{7}, uint64_t{255}, uint64_t{1} << 32, UINT64_MAX}) {
      SCOPED_TRACE(std::to_string(index) + " changed " + std::to_string(changed));
      unsigned char bytes[sizeof(engine)];
      std::memset(bytes, 0xA5, sizeof bytes);
      engine e;
      std::memcpy(&e, bytes, sizeof e);
      e.changed = changed;
      std::memcpy(bytes, &e, sizeof e);
      plugin_set_parameter(&e, index, 1.0f);
      EXPECT_EQ(std::memcmp(&e, bytes, sizeof e), 0);
    }
  }
}

// Writing the value a field already holds still clears the state: the next
// block matches a freshly configured engine.
TEST(Engine, RewritingSameValueRestartsFilter) {
  engine e = ringingEngine(resonantMix);
  ASSERT_FALSE(isZero(e.s1));
  plugin_set_parameter(&e, 0, e.cutoff);
  EXPECT_EQ(e.changed, 1);

  engine fresh{};
  configure(fresh, resonantMix);
  const std::vector<float> in = noise(32, 777u);
  std::vector<float> out(in.size());
  std::vector<float> freshOut(in.size());
  plugin_process(&e, in.data(), out.data(), static_cast<int32_t>(in.size()));
  plugin_process(&fresh, in.data(), freshOut.data(), static_cast<int32_t>(in.size()));
  EXPECT_EQ(std::memcmp(out.data(), freshOut.data(), out.size() * sizeof(float)), 0);
}

// A NaN state (after a reset with a zero sample rate) is cleared by the next
// sound configuration.
TEST(Engine, RecoversFromNanState) {
  engine e{};
  configure(e, {0.0f, 1000.0f, 0.5f, 1.0f, 0.0f, 0.0f, 0.0f});
  float sample = 1.0f;
  plugin_process(&e, &sample, &sample, 1);
  ASSERT_TRUE(isNan(sample));
  ASSERT_TRUE(isNan(e.s1));

  plugin_set_sample_rate(&e, 48000.0f);
  plugin_set_parameter(&e, 1, 0.5f);
  sample = 1.0f;
  plugin_process(&e, &sample, &sample, 1);
  EXPECT_EQ(hexOf(sample), hexBits(0x3F7FFFF8u));
}

// In-place filtering gives the same samples and state as separate buffers,
// over several blocks of different sizes.
TEST(Engine, InPlaceMatchesSeparateBuffers) {
  engine separate{};
  engine inPlace{};
  configure(separate, resonantMix);
  configure(inPlace, resonantMix);
  const std::vector<float> signal = noise(1000);
  std::vector<float> out(signal.size());
  std::vector<float> buffer = signal;
  size_t start = 0;
  for (size_t block : {1u, 7u, 64u, 128u, 300u, 500u}) {
    const int32_t n = static_cast<int32_t>(block);
    plugin_process(&separate, signal.data() + start, out.data() + start, n);
    plugin_process(&inPlace, buffer.data() + start, buffer.data() + start, n);
    start += block;
  }
  ASSERT_EQ(start, signal.size());
  EXPECT_EQ(std::memcmp(out.data(), buffer.data(), out.size() * sizeof(float)), 0);
  EXPECT_EQ(hexOf(separate.s1), hexOf(inPlace.s1));
  EXPECT_EQ(hexOf(separate.s2), hexOf(inPlace.s2));
}

// Flush-to-zero and denormals-are-zero as the process call sets them, put
// back when the scope ends.
class flushDenormals {
 public:
  flushDenormals() : saved(fpRegisterRead()) { fpRegisterWrite(saved | kFpFlushModes); }
  ~flushDenormals() { fpRegisterWrite(saved); }
  flushDenormals(const flushDenormals&) = delete;
  flushDenormals& operator=(const flushDenormals&) = delete;

 private:
  uint32_t saved;
};

struct denormalCase {
  const char* name;
  float sample;
};

// Under the process call's floating-point mode a denormal input reads as zero
// and a product that would be denormal becomes zero; without it both leave a
// trace in the output, which shows the mode is what silences them.
TEST(Engine, DenormalsFlushUnderProcessMode) {
  const denormalCase cases[] = {
      {"denormal input", fromBits(0x00400000u)}, {"denormal products", 1.0e-37f},  // times b0 of about 0.0039
  };
  for (const denormalCase& c : cases) {
    SCOPED_TRACE(c.name);
    const float in[3] = {c.sample, 0.0f, 0.0f};
    float out[3];
    {
      engine e{};
      configure(e, lowpass48k);
      plugin_process(&e, in, out, 3);
      EXPECT_FALSE(isZero(out[0]) && isZero(out[1]) && isZero(out[2]));
    }
    {
      const flushDenormals mode;
      engine e{};
      configure(e, lowpass48k);
      plugin_process(&e, in, out, 3);
      for (float v : out) {
        EXPECT_TRUE(isZero(v)) << hexOf(v);
      }
      EXPECT_TRUE(isZero(e.s1)) << hexOf(e.s1);
      EXPECT_TRUE(isZero(e.s2)) << hexOf(e.s2);
    }
  }
  EXPECT_EQ(fpRegisterRead() & kFpFlushModes, 0u);
}

}  // namespace
