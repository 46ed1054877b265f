#include <gtest/gtest.h>

#include <cmath>

#include "dsp/engine.h"
#include "dsp/fast_math.h"
#include "test_util.h"

namespace {

struct coefficientCase {
  const char* name;
  filterSetup setup;
  uint32_t b0, b1, b2, a1, a2;
};

// Coefficients after a reset that starts from a poisoned state: whatever the
// state words held, finite coefficients leave them at zero.
TEST(Coefficients, Table) {
  const coefficientCase cases[] = {
      {"defaults 48000", defaults48k, 0x3F7FFFF8u, 0xBFE099E3u, 0x3F450DB1u, 0xBFE099E3u, 0x3F450DB1u},
      {"defaults 44100",
       {44100.0f, 1000.0f, 0.5f, 1.0f, 0.0f, 0.0f, 0.0f},
       0x3F7FFFFCu,
       0xBFDE0207u,
       0x3F408786u,
       0xBFDE0207u,
       0x3F408786u},
      {"lowpass", lowpass48k, 0x3B7F1232u, 0x3BFF1233u, 0x3B7F1232u, 0xBFE87048u, 0x3F54DCFBu},
      {"highpass",
       {48000.0f, 20000.0f, 10.0f, 0.0f, 0.0f, 0.0f, 1.0f},
       0x3D83F8A9u,
       0xBE03F8A9u,
       0x3D83F8A9u,
       0x3FD8CDA4u,
       0x3F7397A8u},
      {"bandpass above the clamp",
       {48000.0f, 30000.0f, 2.0f, 0.0f, 0.0f, 1.0f, 0.0f},
       0x3B24524Au,
       0x00000000u,
       0xBB24524Au,
       0x3FFFACFBu,
       0x3F7F5BA3u},
      {"clamp at 32000",
       {32000.0f, 20000.0f, 0.5f, 1.0f, 0.0f, 0.0f, 0.0f},
       0x3F7FFFFFu,
       0x3FFEB646u,
       0x3F7D6E37u,
       0x3FFEB646u,
       0x3F7D6E37u},
      {"no mix: silence",
       {48000.0f, 1000.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f},
       0x00000000u,
       0x00000000u,
       0x00000000u,
       0xBFE099E3u,
       0x3F450DB1u},
  };
  for (const coefficientCase& c : cases) {
    SCOPED_TRACE(c.name);
    engine e{};
    configure(e, c.setup);
    e.s1 = NAN;
    e.s2 = NAN;
    plugin_reset(&e);
    EXPECT_EQ(hexOf(e.b0), hexBits(c.b0));
    EXPECT_EQ(hexOf(e.b1), hexBits(c.b1));
    EXPECT_EQ(hexOf(e.b2), hexBits(c.b2));
    EXPECT_EQ(hexOf(e.a1), hexBits(c.a1));
    EXPECT_EQ(hexOf(e.a2), hexBits(c.a2));
    EXPECT_TRUE(isZero(e.s1)) << hexOf(e.s1);
    EXPECT_TRUE(isZero(e.s2)) << hexOf(e.s2);
    EXPECT_EQ(e.changed, 0);
  }
}

TEST(Coefficients, DefaultStateSigns) {
  engine e{};
  configure(e, defaults48k);
  plugin_reset(&e);
  EXPECT_EQ(hexOf(e.s1), hexBits(0x80000000u));
  EXPECT_EQ(hexOf(e.s2), hexBits(0x00000000u));
}

// The prewarp chain (clamp, angle, tangent, scale by the unclamped cutoff) at
// the points where the coefficients above depend on the approximations.
TEST(Coefficients, PrewarpIntermediates) {
  struct prewarpCase {
    const char* name;
    float fs;
    float cutoff;
    uint32_t fc, x, t, k;  // 0: not pinned for this case
  };
  const prewarpCase cases[] = {
      {"1000 at 48000", 48000.0f, 1000.0f, 0x447A0000u, 0x3D860A80u, 0x3D85CCECu, 0x4282AA1Eu},
      {"30000 at 48000", 48000.0f, 30000.0f, 0x46BB2000u, 0u, 0x439F02EFu, 0x4B119450u},
      {"20000 at 32000", 32000.0f, 20000.0f, std::bit_cast<uint32_t>(15968.0f), 0u, 0u, 0u},
  };
  for (const prewarpCase& c : cases) {
    SCOPED_TRACE(c.name);
    const float m = fromBits(0x3EFF7CEEu) * c.fs;
    const float fc = c.cutoff < m ? c.cutoff : m;
    const float x = fast_rcp(c.fs) * (fromBits(0x40490FDBu) * fc);
    const float t = fast_tan(x);
    const float k = t * c.cutoff;
    EXPECT_EQ(hexOf(fc), hexBits(c.fc));
    if (c.x != 0) {
      EXPECT_EQ(hexOf(x), hexBits(c.x));
    }
    if (c.t != 0) {
      EXPECT_EQ(hexOf(t), hexBits(c.t));
      EXPECT_EQ(hexOf(k), hexBits(c.k));
    }
  }
}

// With Q = 0 the poles sit at +1 and -1, so 1 + a1 + a2 is 0 and no steady
// state exists: the state words become +0 instead of the NaN of 0 * 1/0.
TEST(Coefficients, NoSteadyStateGivesPositiveZero) {
  engine e{};
  configure(e, {48000.0f, fromBits(0x41A305EFu), 0.0f, 1.0f, 0.0f, 0.0f, 0.0f});
  e.s1 = NAN;
  e.s2 = NAN;
  plugin_reset(&e);
  ASSERT_TRUE(e.a1 + e.a2 == -1.0f) << hexOf(e.a1) << " " << hexOf(e.a2);
  EXPECT_EQ(hexOf(e.s1), hexBits(0x00000000u));
  EXPECT_EQ(hexOf(e.s2), hexBits(0x00000000u));
  EXPECT_EQ(e.changed, 0);
}

// A zero sample rate or cutoff has no sound section: everything is NaN, and
// the flag is still cleared.
TEST(Coefficients, DegenerateInputsGiveNan) {
  const filterSetup cases[] = {
      {0.0f, 1000.0f, 0.5f, 1.0f, 0.0f, 0.0f, 0.0f},
      {48000.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.0f, 0.0f},
  };
  for (const filterSetup& s : cases) {
    SCOPED_TRACE("fs " + std::to_string(s.fs) + " cutoff " + std::to_string(s.cutoff));
    engine e{};
    configure(e, s);
    plugin_reset(&e);
    for (float v : {e.b0, e.b1, e.b2, e.a1, e.a2, e.s1, e.s2}) {
      EXPECT_TRUE(isNan(v)) << hexOf(v);
    }
    EXPECT_EQ(e.changed, 0);
  }
}

}  // namespace
