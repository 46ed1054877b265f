#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

#include "dsp/engine.h"

// Bit patterns as hex text, so a mismatch reads as two patterns.
inline std::string hexBits(uint32_t b) {
  char text[11];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(b));
  return text;
}

inline std::string hexOf(float x) { return hexBits(std::bit_cast<uint32_t>(x)); }

inline float fromBits(uint32_t b) { return std::bit_cast<float>(b); }

inline bool isZero(float x) { return (std::bit_cast<uint32_t>(x) & 0x7FFFFFFFu) == 0; }

inline bool isNan(float x) { return (std::bit_cast<uint32_t>(x) & 0x7FFFFFFFu) > 0x7F800000u; }

// Sample rate and the six parameter inputs, in parameter order.
struct filterSetup {
  float fs;
  float cutoff;
  float q;
  float input;
  float lowpass;
  float bandpass;
  float highpass;
};

inline constexpr filterSetup defaults48k{48000.0f, 1000.0f, 0.5f, 1.0f, 0.0f, 0.0f, 0.0f};
inline constexpr filterSetup lowpass48k{48000.0f, 1000.0f, std::bit_cast<float>(0x3F350481u), 0.0f, 1.0f, 0.0f, 0.0f};

// Writes every input the way the component does; leaves the engine changed.
inline void configure(engine& e, const filterSetup& s) {
  plugin_set_sample_rate(&e, s.fs);
  const float values[6] = {s.cutoff, s.q, s.input, s.lowpass, s.bandpass, s.highpass};
  for (uint64_t i = 0; i < 6; ++i) {
    plugin_set_parameter(&e, i, values[i]);
  }
}
