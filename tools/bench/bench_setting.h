// The setting both benchmarks run: a resonant mix that keeps every
// coefficient busy, at 48000 Hz, over the same noise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dsp/engine.h"
#include "tools/bench/limit_loop.h"

// Plain values in parameter order: Cutoff 3000 Hz, Q 6, all four mixing coefficients non-zero.
inline constexpr float kBenchValues[6] = {3000.0f, 6.0f, 0.5f, -0.25f, 0.75f, 0.3f};
inline constexpr float kBenchRate = 48000.0f;

// The engine at the setting, reset: its coefficients are the ones the plug-in computes.
engine benchEngine();
// The bare recurrence with the engine's coefficients, from rest.
LimitState benchLimit(const engine& e);
// Noise within ±1, the same for every run.
std::vector<float> benchNoise(int64_t count);
