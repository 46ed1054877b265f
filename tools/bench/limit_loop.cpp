/*
 * Runs a second-order filter over one block, with s1 and s2 carrying over to the next call.
 */
#include "tools/bench/limit_loop.h"

[[gnu::noinline]] void limitBlock(LimitState* e, const float* in, float* out, int32_t count) {
  const float b0 = e->b0, b1 = e->b1, b2 = e->b2, a1 = e->a1, a2 = e->a2;
  float s1 = e->s1, s2 = e->s2;
  for (int32_t i = 0; i < count; ++i) {
    // Read before out[i] is written, so in and out may be the same buffer.
    const float v = in[i];
    const float y = b0 * v + s1;
    out[i] = y;
    s1 = (b1 * v - a1 * y) + s2;
    s2 = v * b2 - y * a2;
  }
  e->s1 = s1;
  e->s2 = s2;
}
