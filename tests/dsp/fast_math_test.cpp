/*
 * Pins the fast math routines to exact bit patterns, since the filter coefficients depend on their
 * approximations. Most tests hand a table of input and expected bits to checkTable, which runs one
 * routine over it; truncation and floor, which are exact, are also compared with the standard
 * library across the finite exponents. Working in bits lets a test tell -0 from +0 and check a
 * NaN's payload, which float comparison cannot.
 */
#include "dsp/fast_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <span>

#include "test_util.h"

namespace {

struct mathCase {
  uint32_t in;
  uint32_t out;
};

constexpr uint32_t posZero = 0x00000000u;
constexpr uint32_t negZero = 0x80000000u;
constexpr uint32_t posInf = 0x7F800000u;
constexpr uint32_t negInf = 0xFF800000u;
constexpr uint32_t quietNan = 0x7FC01234u;

uint32_t bitsOf(float x) { return std::bit_cast<uint32_t>(x); }

void checkTable(float (*routine)(float), std::span<const mathCase> cases) {
  for (const mathCase& c : cases) {
    // The trace gives bits as well as decimal because to_string prints six decimals and shows a
    // denormal as 0.000000.
    SCOPED_TRACE("input " + hexBits(c.in) + " = " + std::to_string(fromBits(c.in)));
    EXPECT_EQ(hexOf(routine(fromBits(c.in))), hexBits(c.out));
  }
}

TEST(FastMath, Reciprocal) {
  // The results are approximate: 1.0 gives 0x3F7FFF35, about 0.999988, rather than 1. Powers of
  // two differ only in sign and exponent, so 1, 2 and -4 share the same result mantissa.
  const mathCase cases[] = {
      {bitsOf(1.0f), 0x3F7FFF35u},
      {bitsOf(2.0f), 0x3EFFFF35u},
      {bitsOf(3.0f), 0x3EAAAA97u},
      {bitsOf(48000.0f), 0x37AEC326u},
      {bitsOf(44100.0f), 0x37BE37B6u},
      {bitsOf(-4.0f), 0xBE7FFF35u},  // the sign carries through
      {posZero, posInf},
      {negZero, negInf},
  };
  checkTable(fast_rcp, cases);
}

TEST(FastMath, Truncate) {
  // From 2^23 = 8388608 up a float has no fraction bits, so the input must come back unchanged;
  // 8388607.5 is the last value below that still has a fraction.
  const mathCase cases[] = {
      {bitsOf(2.5f), bitsOf(2.0f)},
      {bitsOf(-2.5f), bitsOf(-2.0f)},
      {bitsOf(0.5f), posZero},
      {bitsOf(-0.5f), negZero},  // a zero keeps the sign of x
      {bitsOf(0.99999994f), posZero},
      {bitsOf(1.0f), bitsOf(1.0f)},
      {bitsOf(-1.5f), bitsOf(-1.0f)},
      {posZero, posZero},
      {negZero, negZero},
      {0x00000001u, posZero},  // denormal
      {bitsOf(8388607.5f), bitsOf(8388607.0f)},
      {bitsOf(8388608.0f), bitsOf(8388608.0f)},
      {bitsOf(100000000.0f), bitsOf(100000000.0f)},
      {posInf, posInf},
      {negInf, negInf},
      {quietNan, quietNan},
  };
  checkTable(fast_trunc, cases);
}

TEST(FastMath, Floor) {
  const mathCase cases[] = {
      {bitsOf(2.5f), bitsOf(2.0f)},
      {bitsOf(-2.5f), bitsOf(-3.0f)},
      {bitsOf(0.5f), posZero},
      {bitsOf(-0.5f), bitsOf(-1.0f)},
      {posZero, posZero},
      {negZero, negZero},
      {bitsOf(3.0f), bitsOf(3.0f)},
      {bitsOf(-3.0f), bitsOf(-3.0f)},
      {bitsOf(-8388607.5f), bitsOf(-8388608.0f)},
      {posInf, posInf},
      {negInf, negInf},
  };
  checkTable(fast_floor, cases);
}

// The mask arithmetic changes at every exponent; compare with the exact
// library results over each exponent, both signs and edge mantissas.
TEST(FastMath, TruncateAndFloorAreExactForEveryExponent) {
  // These sit at both ends of the mantissa range and around its top bit, where a mask off by one
  // bit shows.
  const uint32_t mantissas[] = {0x000000u, 0x000001u, 0x000003u, 0x3FFFFFu, 0x400000u, 0x400001u, 0x7FFFFEu, 0x7FFFFFu};
  for (uint32_t sign : {0u, 0x80000000u}) {
    // Exponent 255 is left out because it encodes infinities and NaNs; exponent 0 covers zeros and
    // denormals. With sign 0, exponent 127 and mantissa 0x400000 the input is 1.5.
    for (uint32_t exponent = 0; exponent < 255; ++exponent) {
      for (uint32_t mantissa : mantissas) {
        const float x = fromBits(sign | exponent << 23 | mantissa);
        SCOPED_TRACE("input " + hexOf(x));
        // Denormals count as tiny values: truncate to a signed zero.
        EXPECT_EQ(hexOf(fast_trunc(x)), hexOf(std::trunc(x)));
        EXPECT_EQ(hexOf(fast_floor(x)), hexOf(std::floor(x)));
      }
    }
  }
}

TEST(FastMath, Sine) {
  // The argument counts turns, not radians: 0.25 gives 1, and 1.25 wraps to the same. The signs of
  // zero are pinned as well: -0 yields +0 and 0.5 yields -0.
  const mathCase cases[] = {
      {posZero, posZero},
      {negZero, posZero},
      {bitsOf(0.25f), bitsOf(1.0f)},
      {bitsOf(0.5f), negZero},
      {bitsOf(0.75f), bitsOf(-1.0f)},
      {bitsOf(1.0f), posZero},
      {bitsOf(-0.25f), bitsOf(-1.0f)},
      {bitsOf(1.25f), bitsOf(1.0f)},
      {bitsOf(0.125f), 0x3F3243F7u},
      {0x3C2AAA94u, 0x3D857967u},  // prewarp phase of 1000 Hz at 48000 Hz
  };
  checkTable(fast_sin2pi, cases);
}

TEST(FastMath, Cosine) {
  const mathCase cases[] = {
      {posZero, bitsOf(1.0f)},       {bitsOf(0.25f), negZero},   {bitsOf(0.5f), bitsOf(-1.0f)},
      {bitsOf(0.125f), 0x3F3243F7u}, {0x3C2AAA94u, 0x3F7F5F6Cu},  // prewarp phase of 1000 Hz at 48000 Hz
  };
  checkTable(fast_cos2pi, cases);
}

TEST(FastMath, Tangent) {
  // The input is in radians here, unlike the sine and cosine.
  const mathCase cases[] = {
      {0x3D860A80u, 0x3D85CCECu},  // pi * 1000 / 48000
      {posZero, posZero},
  };
  checkTable(fast_tan, cases);
}

}  // namespace
