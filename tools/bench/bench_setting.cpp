/*
 * Builds the shared benchmark inputs: an engine at the fixed setting, a bare filter with its
 * coefficients and zero state, and repeatable noise.
 */
#include "tools/bench/bench_setting.h"

engine benchEngine() {
  engine e{};
  plugin_set_sample_rate(&e, kBenchRate);
  for (uint64_t i = 0; i < 6; ++i) plugin_set_parameter(&e, i, kBenchValues[i]);
  plugin_reset(&e);
  return e;
}

LimitState benchLimit(const engine& e) { return {e.b0, e.b1, e.b2, e.a1, e.a2, 0.0f, 0.0f}; }

std::vector<float> benchNoise(int64_t count) {
  std::vector<float> out(static_cast<size_t>(count));
  uint32_t seed = 12345u;
  for (float& v : out) {
    seed = seed * 1664525u + 1013904223u;
    // Reading the wrapped word as signed and scaling by 2^-31 maps 0x80000000 to -1 and 0x40000000
    // to 0.5.
    v = static_cast<float>(static_cast<int32_t>(seed)) * (1.0f / 2147483648.0f);
  }
  return out;
}
