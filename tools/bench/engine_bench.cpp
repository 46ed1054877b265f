// Engine speed: the sample loop per sample at several block sizes, the bare
// recurrence as the floor that any bit-exact loop can reach, and the
// coefficient computation.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>
#include <xmmintrin.h>

#include "dsp/engine.h"
#include "tools/bench/limit_loop.h"

namespace {

// A resonant mix that keeps every coefficient busy.
engine makeEngine() {
  engine e{};
  plugin_set_sample_rate(&e, 48000.0f);
  const float values[6] = {3000.0f, 6.0f, 0.5f, -0.25f, 0.75f, 0.3f};
  for (uint64_t i = 0; i < 6; ++i) {
    plugin_set_parameter(&e, i, values[i]);
  }
  plugin_reset(&e);
  return e;
}

std::vector<float> noise(int64_t count) {
  std::vector<float> out(static_cast<size_t>(count));
  uint32_t seed = 12345u;
  for (float& v : out) {
    seed = seed * 1664525u + 1013904223u;
    v = static_cast<float>(static_cast<int32_t>(seed)) * (1.0f / 2147483648.0f);
  }
  return out;
}

// Reports the time per sample (shown with its unit, e.g. 3.7ns).
void reportPerSample(benchmark::State& state, int64_t count) {
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["per_sample"] = benchmark::Counter(
      static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_plugin_process(benchmark::State& state) {
  const int64_t count = state.range(0);
  engine e = makeEngine();
  const std::vector<float> input = noise(count);
  std::vector<float> output(input.size());
  for (auto _ : state) {
    plugin_process(&e, input.data(), output.data(), static_cast<int32_t>(count));
    benchmark::DoNotOptimize(output.data());
    benchmark::ClobberMemory();
  }
  reportPerSample(state, count);
}

void BM_limit_loop(benchmark::State& state) {
  const int64_t count = state.range(0);
  const engine e = makeEngine();
  LimitState limit{e.b0, e.b1, e.b2, e.a1, e.a2, e.s1, e.s2};
  const std::vector<float> input = noise(count);
  std::vector<float> output(input.size());
  for (auto _ : state) {
    limitBlock(&limit, input.data(), output.data(), static_cast<int32_t>(count));
    benchmark::DoNotOptimize(output.data());
    benchmark::ClobberMemory();
  }
  reportPerSample(state, count);
}

// Back-to-back resets are independent, so the processor may overlap them:
// this is the cost per call in a stream of calls.
void BM_plugin_reset(benchmark::State& state) {
  engine e = makeEngine();
  for (auto _ : state) {
    e.changed = 1;
    plugin_reset(&e);
    benchmark::DoNotOptimize(&e);
    benchmark::ClobberMemory();
  }
}

// Each reset waits for the previous one (its state word, a signed zero, is
// added to the sample rate without changing it): the full latency of one
// recomputation, as at the start of a block.
void BM_plugin_reset_latency(benchmark::State& state) {
  engine e = makeEngine();
  for (auto _ : state) {
    e.fs = e.fs + e.s1;
    plugin_reset(&e);
    benchmark::DoNotOptimize(&e);
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_plugin_process)->Arg(16)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_limit_loop)->Arg(16)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_plugin_reset);
BENCHMARK(BM_plugin_reset_latency);

}  // namespace

int main(int argc, char** argv) {
  // The floating-point mode of the process call: flush to zero, denormals are zero.
  _mm_setcsr(_mm_getcsr() | 0x8040u);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
