// Engine speed: the sample loop per sample at several block sizes, the bare
// recurrence as the floor that any bit-exact loop can reach, and the
// coefficient computation.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "dsp/engine.h"
#include "tests/common/fp_register.h"
#include "tools/bench/bench_setting.h"

namespace {

// Reports the time per sample (shown with its unit, e.g. 3.7ns).
void reportPerSample(benchmark::State& state, int64_t count) {
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["per_sample"] = benchmark::Counter(
      static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A block function over noise at the block size of the case, timed per sample.
template <class Block>
void perSample(benchmark::State& state, Block block) {
  const int64_t count = state.range(0);
  const std::vector<float> input = benchNoise(count);
  std::vector<float> output(input.size());
  for (auto _ : state) {
    block(input.data(), output.data(), static_cast<int32_t>(count));
    benchmark::DoNotOptimize(output.data());
    benchmark::ClobberMemory();
  }
  reportPerSample(state, count);
}

void BM_plugin_process(benchmark::State& state) {
  engine e = benchEngine();
  perSample(state, [&e](const float* in, float* out, int32_t n) { plugin_process(&e, in, out, n); });
}

void BM_limit_loop(benchmark::State& state) {
  LimitState limit = benchLimit(benchEngine());
  perSample(state, [&limit](const float* in, float* out, int32_t n) { limitBlock(&limit, in, out, n); });
}

// Back-to-back resets are independent, so the processor may overlap them:
// this is the cost per call in a stream of calls.
void BM_plugin_reset(benchmark::State& state) {
  engine e = benchEngine();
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
  engine e = benchEngine();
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
  // The floating-point mode of the process call.
  fpRegisterWrite(fpRegisterRead() | kFpFlushModes);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
