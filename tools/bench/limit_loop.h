// The bare recurrence both benchmarks compare against: the transposed direct
// form II with the engine's operations in the engine's order over one block,
// the state in locals and written back once — what a bit-exact loop cannot beat.
#pragma once

#include <cstdint>

struct LimitState {
  float b0, b1, b2, a1, a2, s1, s2;
};

// A function of its own, kept out of line: written inline in a benchmark loop,
// the state words live on the stack across calls and every sample waits for a
// store and a load (4.5 to 7 ns per sample here instead of 3.74).
void limitBlock(LimitState* e, const float* in, float* out, int32_t count);
