#pragma once

#include <cstdint>

// The whole signal-processing state: sample rate, the six parameter inputs,
// one second-order section in transposed direct form II, and a flag that the
// coefficients are out of date. Plain data; owns and allocates nothing.
struct engine {
  float fs;             // sample rate, Hz
  float cutoff;         // parameter input 0, Hz
  float q;              // parameter input 1
  float inputCoeff;     // parameter input 2
  float lowpassCoeff;   // parameter input 3
  float bandpassCoeff;  // parameter input 4
  float highpassCoeff;  // parameter input 5
  float s1;
  float s2;
  float b0;
  float b1;
  float b2;
  float a1;
  float a2;
  uint8_t changed;  // 1: an input was written since the last plugin_reset
};

// Sample rates the coefficient computation works at: the fast reciprocal holds
// up to about 1.6e38, and rates far below 1 Hz meet denormals under the
// process call's flush mode. Outside them (zero, negative, NaN and infinity
// included) every coefficient, and from then on every output sample, is NaN:
// each plug-in format refuses such a rate when the host sets it.
inline constexpr double kEngineLowestRate = 1.0;
inline constexpr double kEngineHighestRate = 1e38;
inline bool engineRateWorks(double rate) { return rate >= kEngineLowestRate && rate <= kEngineHighestRate; }

// Stores the rate only; the caller runs plugin_reset right after.
// [set-up thread]
void plugin_set_sample_rate(engine* e, float rate);

// Stores parameter input `index` (0 to 5) as given and marks the engine
// changed; a larger index does nothing.
// [set-up thread] [audio thread]
void plugin_set_parameter(engine* e, uint64_t index, float value);

// Recomputes the five coefficients from fs and the inputs, clears the state
// words and the changed flag.
// [set-up thread] [audio thread]
void plugin_reset(engine* e);

// Applies a pending change, then filters count samples; input may equal output.
// [audio thread]
void plugin_process(engine* e, const float* input, float* output, int32_t count);
