#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

// Single-precision approximations for the coefficient computation: integer
// operations on bit patterns and binary32 multiply/add/subtract only, each in
// a fixed order, so every result is reproducible to the bit. No division, no
// table, no library call and no conditional branch: selections use masks.

namespace fastConst {
inline constexpr uint32_t rcpMagic = 0x7EF0E840u;
inline constexpr uint32_t signBit = 0x80000000u;
inline constexpr uint32_t oneBits = 0x3F800000u;
inline constexpr float one = std::bit_cast<float>(oneBits);
inline constexpr float quarter = std::bit_cast<float>(0x3E800000u);
inline constexpr float halfPi = std::bit_cast<float>(0x3FC90FDBu);    // 1.5707964
inline constexpr float polyC2 = std::bit_cast<float>(0xBD6B0CE4u);    // -0.05738534
inline constexpr float polyC3 = std::bit_cast<float>(0x3DE2CB8Fu);    // 0.11073982
inline constexpr float invTwoPi = std::bit_cast<float>(0x3E22F983u);  // 0.15915494

// All ones when v is negative, else zero.
inline constexpr uint32_t negMask(int32_t v) { return static_cast<uint32_t>(v >> 31); }
}  // namespace fastConst

// Approximate 1/x: magic-constant estimate refined by two Newton-Raphson steps.
inline float fast_rcp(float x) {
  float r = std::bit_cast<float>(fastConst::rcpMagic - std::bit_cast<uint32_t>(x));
  float p = x * r;
  float q = p * r;
  r = (r + r) - q;
  p = x * r;
  q = p * r;
  r = (r + r) - q;
  return r;
}

// x rounded toward zero, exact; the sign of a zero result follows x.
inline float fast_trunc(float x) {
  const uint32_t b = std::bit_cast<uint32_t>(x);
  const int32_t e = static_cast<int32_t>((b >> 23) & 0xFFu);
  const int32_t n = 150 - e;  // fraction bits to clear
  // The clamp of n to 0..23 done by masks: n < 0 keeps every bit, and for
  // |x| < 1 (n >= 24) everything but the always-set top bit is cleared, so
  // the shift count only has to be right for 0 to 23.
  const uint32_t keep = (0xFFFFFFFFu << (n & 31)) | fastConst::negMask(n);
  const uint32_t belowOne = fastConst::negMask(e - 127);
  const uint32_t mask = keep & ~(belowOne >> 1);
  return std::bit_cast<float>(b & mask);
}

// Largest integer not above x, exact.
inline float fast_floor(float x) {
  const float t = fast_trunc(x);
  const float d = x - t;
  // Both signs set: x was negative with a fraction, so step down by one.
  const uint32_t both = std::bit_cast<uint32_t>(t) & std::bit_cast<uint32_t>(d);
  const uint32_t step = fastConst::negMask(static_cast<int32_t>(both)) & fastConst::oneBits;
  return t - std::bit_cast<float>(step);
}

// Approximate sin(2*pi*x), x in turns.
inline float fast_sin2pi(float x) {
  const float f = x - fast_floor(x);
  const float u = (f + f) - fastConst::one;
  const uint32_t ub = std::bit_cast<uint32_t>(u);
  // +1 in the first half period (u negative), -1 in the second.
  const float g = std::bit_cast<float>(((ub & fastConst::signBit) | fastConst::oneBits) ^ fastConst::signBit);
  // fabs clears the sign bit and nothing else (one andps, no call), so the
  // value stays in its register instead of a round trip through an integer one.
  const float a = std::fabs(u);
  const float v = std::fabs((a + a) - fastConst::one);
  // Fold the phase onto [0, pi/2].
  const float y = fastConst::halfPi - v * fastConst::halfPi;
  const float m = fastConst::polyC3 * y;
  const float c = fastConst::polyC2 - m;
  const float y2 = y * y;
  const float p = c * y2 + y;
  return p * g;
}

// Approximate cos(2*pi*x), x in turns.
inline float fast_cos2pi(float x) { return fast_sin2pi(x + fastConst::quarter); }

// Approximate tan(x), x in radians.
inline float fast_tan(float x) {
  const float w = x * fastConst::invTwoPi;
  const float s = fast_sin2pi(w);
  const float c = fast_cos2pi(w);
  return s * fast_rcp(c);
}
