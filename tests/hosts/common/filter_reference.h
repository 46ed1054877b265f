// What the plug-in must output for a few settings whose coefficients are
// fixed as bit patterns: the engine's sample loop (transposed direct form
// II in binary32, denormals flushed as in the process call) run over those
// coefficients. Host tests compare real hosts' renders with it bit for bit.
// Shares nothing with the product's code; it needs only the standard library
// and the tests' floating-point register header.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fp_register.h"

namespace ref {

// Parameter IDs in position order: Cutoff, Q, Input, Lowpass, Bandpass, Highpass.
inline constexpr uint32_t paramIds[6] = {0x6a566fcd, 0x71, 0x691a45, 0x6c1b04, 0x62188e, 0x681a08};
inline constexpr const char* paramTitles[6] = {
    "Cutoff", "Q", "Input coefficient", "Lowpass coefficient", "Bandpass coefficient", "Highpass coefficient"};
inline constexpr double cutoffLogRatio = 6.907755278982137;  // ln 1000
inline constexpr double cutoffDefaultNormalized = 0.5663233347786729;

inline float bitsToFloat(uint32_t b) { return std::bit_cast<float>(b); }
inline uint32_t floatToBits(float f) { return std::bit_cast<uint32_t>(f); }

// The Q of the lowpass reference, 0.7071 as a binary32.
inline float lowpassQ() { return bitsToFloat(0x3F350481); }
// The normalized Q value whose linear mapping 9.5 n + 0.5 narrows to that float.
inline double lowpassQNormalized() { return (static_cast<double>(lowpassQ()) - 0.5) / 9.5; }

struct Coeffs {
  uint32_t b0, b1, b2, a1, a2;
};

struct Setting {
  const char* name;
  double sampleRate;
  double normalized[6];  // as a host sends them, in position order
  float plain[6];        // what the component then holds and saves
  Coeffs coeffs;
};

// Reference coefficient sets: defaults at 48000 and 44100 Hz, the lowpass and
// highpass at 48000 Hz, and the cutoff clamp at 32000 Hz.
inline Setting passthrough48k() {
  return {"passthrough at 48000 Hz",
          48000.0,
          {cutoffDefaultNormalized, 0.0, 1.0, 0.5, 0.5, 0.5},
          {1000.0f, 0.5f, 1.0f, 0.0f, 0.0f, 0.0f},
          {0x3F7FFFF8, 0xBFE099E3, 0x3F450DB1, 0xBFE099E3, 0x3F450DB1}};
}
inline Setting passthrough44k() {
  Setting s = passthrough48k();
  s.name = "passthrough at 44100 Hz";
  s.sampleRate = 44100.0;
  s.coeffs = {0x3F7FFFFC, 0xBFDE0207, 0x3F408786, 0xBFDE0207, 0x3F408786};
  return s;
}
inline Setting lowpass48k() {
  return {"lowpass 1000 Hz Q 0.7071 at 48000 Hz",
          48000.0,
          {cutoffDefaultNormalized, lowpassQNormalized(), 0.5, 1.0, 0.5, 0.5},
          {1000.0f, lowpassQ(), 0.0f, 1.0f, 0.0f, 0.0f},
          {0x3B7F1232, 0x3BFF1233, 0x3B7F1232, 0xBFE87048, 0x3F54DCFB}};
}
inline Setting highpass48k() {
  return {"highpass 20000 Hz Q 10 at 48000 Hz",
          48000.0,
          {1.0, 1.0, 0.5, 0.5, 0.5, 1.0},
          {20000.0f, 10.0f, 0.0f, 0.0f, 0.0f, 1.0f},
          {0x3D83F8A9, 0xBE03F8A9, 0x3D83F8A9, 0x3FD8CDA4, 0x3F7397A8}};
}
inline Setting clamp32k() {
  return {"cutoff 20000 Hz clamped at 32000 Hz",
          32000.0,
          {1.0, 0.0, 1.0, 0.5, 0.5, 0.5},
          {20000.0f, 0.5f, 1.0f, 0.0f, 0.0f, 0.0f},
          {0x3F7FFFFF, 0x3FFEB646, 0x3F7D6E37, 0x3FFEB646, 0x3F7D6E37}};
}

// Reference impulse responses (input 1, 0, 0, ...), first samples.
inline constexpr uint32_t lowpassImpulse[5] = {0x3B7F1232, 0x3C735548, 0x3CE24F61, 0x3D1AE607, 0x3D3B3243};
inline constexpr uint32_t passthroughImpulse[4] = {0x3F7FFFF8, 0xB5600000, 0xB59486A7, 0xB5AE6836};

inline double paramMin(int position) { return position == 0 ? 20.0 : position == 1 ? 0.5 : -1.0; }
inline double paramMax(int position) { return position == 0 ? 20000.0 : position == 1 ? 10.0 : 1.0; }

// The plain value the component stores for a normalized one: the curve, the
// clamp to the range, then binary32.
inline float plainFor(int position, double normalized) {
  const double min = paramMin(position), max = paramMax(position);
  double v = position == 0 ? std::exp(normalized * cutoffLogRatio) * min : (max - min) * normalized + min;
  if (min > v)
    v = min;
  else if (max < v)
    v = max;
  return static_cast<float>(v);
}

// The normalized value a host gets back for a stored plain value.
inline double unmap(int position, double plain) {
  const double min = paramMin(position), max = paramMax(position);
  if (position == 0) return std::log(plain / min) / cutoffLogRatio;
  return (plain - min) / (max - min);
}

// One second-order section starting from rest, as the engine runs it.
struct Section {
  float b0, b1, b2, a1, a2;
  float s1 = 0.0f, s2 = 0.0f;

  explicit Section(const Coeffs& c)
      : b0(bitsToFloat(c.b0)),
        b1(bitsToFloat(c.b1)),
        b2(bitsToFloat(c.b2)),
        a1(bitsToFloat(c.a1)),
        a2(bitsToFloat(c.a2)) {}

  void run(const float* in, float* out, size_t n) {
    underFlushMode([&] {
      for (size_t i = 0; i < n; ++i) {
        const float v = in[i];
        const float y = b0 * v + s1;
        out[i] = y;
        s1 = (b1 * v - a1 * y) + s2;
        s2 = v * b2 - y * a2;
      }
    });
  }
};

inline std::vector<float> render(const Coeffs& c, const std::vector<float>& in) {
  std::vector<float> out(in.size());
  Section s(c);
  s.run(in.data(), out.data(), in.size());
  return out;
}

// A unit impulse, four zeros, then deterministic noise in [-0.5, 0.5).
inline std::vector<float> testSignal(size_t n, uint32_t seed = 12345) {
  std::vector<float> x(n, 0.0f);
  if (n > 0) x[0] = 1.0f;
  for (size_t i = 5; i < n; ++i) {
    seed = seed * 1664525u + 1013904223u;
    x[i] = static_cast<float>(seed >> 8) * (1.0f / 16777216.0f) - 0.5f;
  }
  return x;
}

// Index of the first sample whose bits differ, or -1 when all agree.
inline long firstDifference(const float* a, const float* b, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (floatToBits(a[i]) != floatToBits(b[i])) return static_cast<long>(i);
  return -1;
}

}  // namespace ref
