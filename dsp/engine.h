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
