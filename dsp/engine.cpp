#include "dsp/engine.h"

#include <bit>

#include "dsp/fast_math.h"

namespace {

// Field written by each parameter input, in parameter order.
float engine::*const engineParameterField[] = {&engine::cutoff,        &engine::q,
                                               &engine::inputCoeff,    &engine::lowpassCoeff,
                                               &engine::bandpassCoeff, &engine::highpassCoeff};
constexpr uint64_t engineParameterCount = sizeof engineParameterField / sizeof engineParameterField[0];

constexpr float prewarpLimit = std::bit_cast<float>(0x3EFF7CEEu);  // 0.499
constexpr float pi = std::bit_cast<float>(0x40490FDBu);            // 3.1415927

}  // namespace

void plugin_set_sample_rate(engine* e, float rate) { e->fs = rate; }

void plugin_set_parameter(engine* e, uint64_t index, float value) {
  if (index >= engineParameterCount) {
    return;
  }
  e->*engineParameterField[index] = value;
  e->changed = 1;
}

// Every line is one binary32 operation in a fixed order: the coefficients are
// reproduced to the bit, so nothing may be fused, regrouped or simplified.
void plugin_reset(engine* e) {
  const float F = e->fs;
  const float A = e->cutoff;
  const float Q = e->q;
  const float X = e->inputCoeff;
  const float L = e->lowpassCoeff;
  const float B = e->bandpassCoeff;
  const float H = e->highpassCoeff;

  // Keep the prewarp frequency below Nyquist; a NaN cutoff takes the limit.
  const float m = prewarpLimit * F;
  const float fc = A < m ? A : m;
  const float rF = fast_rcp(F);
  const float x = rF * (pi * fc);
  const float t = fast_tan(x);
  // The unclamped cutoff scales the prewarped tangent.
  const float k = t * A;

  // The bilinear transform multiplied through by k*k, so no division by t.
  const float k2 = k * k;
  const float f2 = fc * fc;
  const float kf = k * fc;
  const float eq = (f2 + k2) * Q;
  const float D = kf + eq;
  const float r = fast_rcp(D);
  const float a2 = (eq - kf) * r;
  const float g = (Q + Q) * r;
  const float a1 = (k2 - f2) * g;
  const float lo = k2 * (L + X);
  const float hi = f2 * (H + X);
  const float bq = (X + B * Q) * kf;
  const float sm = (lo + hi) * Q;
  const float b0 = (bq + sm) * r;
  const float b1 = (lo - hi) * g;
  const float b2 = (sm - bq) * r;
  e->b0 = b0;
  e->b1 = b1;
  e->b2 = b2;
  e->a1 = a1;
  e->a2 = a2;

  // Steady state for the rest input 0; where 1 + a1 + a2 vanishes there is
  // none and the state is plain +0. Both paths are computed and one is
  // selected by mask, so the cost does not depend on the coefficients.
  constexpr float x0 = 0.0f;
  const float S = (fastConst::one + a1) + a2;
  const float z = fast_rcp(S) * x0;
  const float s1 = ((b1 + b2) - (a1 + a2) * b0) * z;
  const float s2 = ((a1 * b2 + b2) - (b0 + b1) * a2) * z;
  const uint32_t keep = (a1 + a2 == -fastConst::one) ? 0u : 0xFFFFFFFFu;
  e->s1 = std::bit_cast<float>(std::bit_cast<uint32_t>(s1) & keep);
  e->s2 = std::bit_cast<float>(std::bit_cast<uint32_t>(s2) & keep);
  e->changed = 0;
}

void plugin_process(engine* e, const float* input, float* output, int32_t count) {
  if (e->changed != 0) {
    plugin_reset(e);
  }
  const float b0 = e->b0;
  const float b1 = e->b1;
  const float b2 = e->b2;
  const float a1 = e->a1;
  const float a2 = e->a2;
  // The state lives in locals: output may alias the record, and stores to it
  // would otherwise force a reload every sample.
  float s1 = e->s1;
  float s2 = e->s2;
  for (int32_t i = 0; i < count; ++i) {
    const float v = input[i];  // read before the store: in-place is allowed
    const float out = b0 * v + s1;
    output[i] = out;
    s1 = (b1 * v - a1 * out) + s2;
    s2 = v * b2 - out * a2;
  }
  e->s1 = s1;
  e->s2 = s2;
}
