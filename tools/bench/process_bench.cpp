// Speed of the whole process call, made as a host makes it (the bundle loaded
// through its exported entry points, the component driven through its
// tables), against the bare recurrence, JUCE's IIR filter on the same samples
// and coefficients, the least work that any process call must do, and the
// LV2 edition's run() from its own bundle.
//
// The cases run interleaved, one after the other, in several rounds; the
// summary gives the median of the rounds for each case, and the ratios.
// This file sets the instances up and registers the cases; process_cases.cpp
// and latency_cases.cpp time them, bench_report.cpp prints the summary.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tools/bench/bench_setting.h"
#include "tools/bench/process_bench.h"
#include "tools/hostkit/build_bundle.h"
#include "tools/hostkit/memory_stream.h"
#include "tools/hostkit/mono_block.h"
#include "tools/hostkit/param_changes.h"
#include "tools/sheet/product_sheet.h"

using namespace vst3;

Bench* bench = nullptr;

namespace {

// One instance as a host sets it up, the setting loaded; with busesActive
// false the component stays "not ready" and writes silence.
bool open(HostedComponent* instance, bool busesActive) {
  ComponentSetup setup;
  setup.sampleRate = kBenchRate;
  setup.maxBlock = kMaxBlock;
  setup.busesActive = busesActive;
  setup.state = floatBytes(kBenchValues, 6);
  std::string error;
  if (instance->create(bench->module.factory(), sheet::componentClass.cid, setup, &error)) return true;
  std::fprintf(stderr, "%s\n", error.c_str());
  return false;
}

// The LV2 bundle: $QUILLFILTER_LV2_BUNDLE, otherwise the one this build produced.
std::string lv2Bundle() {
  const char* env = std::getenv("QUILLFILTER_LV2_BUNDLE");
  return env && *env ? env : QF_LV2_BUNDLE_DIR;
}

// Takes "--name=value" out of argv before Google Benchmark sees it.
bool takeFlag(int* argc, char** argv, const char* name, std::string* value) {
  const size_t len = std::strlen(name);
  for (int i = 1; i < *argc; ++i) {
    if (std::strncmp(argv[i], name, len) == 0 && (argv[i][len] == '=' || argv[i][len] == 0)) {
      *value = argv[i][len] == '=' ? argv[i] + len + 1 : "";
      for (int k = i; k + 1 < *argc; ++k) argv[k] = argv[k + 1];
      --*argc;
      return true;
    }
  }
  return false;
}

// The plug-in's own output against the limit loop's and JUCE's for one block
// from rest: the three compute the same recurrence, so the bits must agree.
void checkSameOutput() {
  std::vector<float> ours(512), peer(512), limit(512);
  {
    HostedComponent fresh;
    if (!open(&fresh, true)) return;
    ParamChanges none;
    MonoBlock block(bench->input.data(), ours.data(), 512, none.changes());
    fresh.process(block.data);
  }
  jucePeerReset(bench->juce);
  jucePeerProcess(bench->juce, bench->input.data(), peer.data(), 512);
  engine e = bench->coefficients;
  plugin_process(&e, bench->input.data(), limit.data(), 512);
  const bool sameJuce = std::memcmp(ours.data(), peer.data(), 512 * sizeof(float)) == 0;
  const bool sameEngine = std::memcmp(ours.data(), limit.data(), 512 * sizeof(float)) == 0;
  std::fprintf(stderr, "output of one block from rest: plug-in %s the engine, %s JUCE's filter\n",
               sameEngine ? "matches" : "DIFFERS FROM", sameJuce ? "matches" : "DIFFERS FROM");
  if (!bench->lv2) return;
  std::string error;
  Lv2Instance* fresh = lv2InstanceCreate(lv2Bundle(), QF_LV2_URI, kBenchRate, kBenchValues, &error);
  if (!fresh) return;
  std::vector<float> lv2(512);
  lv2InstanceConnectAudio(fresh, bench->input.data(), lv2.data());
  lv2InstanceRun(fresh, 512);
  lv2InstanceDestroy(fresh);
  std::fprintf(stderr, "output of one block from rest: LV2 run() %s the plug-in's process call\n",
               std::memcmp(ours.data(), lv2.data(), 512 * sizeof(float)) == 0 ? "matches" : "DIFFERS FROM");
}

}  // namespace

int main(int argc, char** argv) {
  std::string value;
  int rounds = 7;
  double caseTime = 0.1;
  bool echo = takeFlag(&argc, argv, "--runs", &value);
  if (takeFlag(&argc, argv, "--rounds", &value)) rounds = std::max(1, std::atoi(value.c_str()));
  if (takeFlag(&argc, argv, "--case_time", &value)) caseTime = std::max(0.001, std::atof(value.c_str()));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  placementInit();
  // Static, not on main's stack: there it moves every deeper frame, the module's
  // included, and the plug-in's call at blocks 1 to 64 measured 40 to 56 ns slower.
  static Bench shared;
  bench = &shared;
  bench->input = benchNoise(kMaxBlock);
  bench->output.assign(kMaxBlock, 0.0f);
  bench->coefficients = benchEngine();
  const engine& e = bench->coefficients;
  bench->juce = jucePeerCreate(e.b0, e.b1, e.b2, e.a1, e.a2);

  const std::string bundle = bundlePath();
  std::string error;
  if (bench->module.open(bundle, &error))
    bench->pluginAvailable = open(&bench->plain, true) && open(&bench->changing, true) && open(&bench->silent, false) &&
                             open(&bench->state, true);
  if (!bench->pluginAvailable)
    std::fprintf(stderr, "no component from %s (%s): measuring the peers only\n", bundle.c_str(), error.c_str());
  bench->lv2 = lv2InstanceCreate(lv2Bundle(), QF_LV2_URI, kBenchRate, kBenchValues, &error);
  if (bench->lv2) bench->lv2Changing = lv2InstanceCreate(lv2Bundle(), QF_LV2_URI, kBenchRate, kBenchValues, &error);
  if (!bench->lv2Changing) std::fprintf(stderr, "no LV2 instance (%s): measuring without it\n", error.c_str());
  if (bench->pluginAvailable) checkSameOutput();

  using Fn = std::function<void(benchmark::State&)>;
  std::vector<std::pair<std::string, Fn>> cases;
  for (int32_t size : kBlockSizes) {
    const std::string n = "/" + std::to_string(size);
    cases.emplace_back("limit" + n, [size](benchmark::State& st) { caseLimit(st, size); });
    cases.emplace_back("juce" + n, [size](benchmark::State& st) { caseJuce(st, size); });
    if (bench->lv2Changing) {
      cases.emplace_back("lv2" + n, [size](benchmark::State& st) { caseLv2(st, size); });
      cases.emplace_back("lv2_cutoff" + n, [size](benchmark::State& st) { caseLv2Cutoff(st, size); });
    }
    if (!bench->pluginAvailable) continue;
    cases.emplace_back("plugin" + n, [size](benchmark::State& st) { casePlugin(st, size, false); });
    cases.emplace_back("cutoff" + n, [size](benchmark::State& st) { caseChanges(st, size, 1); });
    cases.emplace_back("six" + n, [size](benchmark::State& st) { caseChanges(st, size, 6); });
    if (size == 16) cases.emplace_back("cutoff_same" + n, [size](benchmark::State& st) { caseCutoffSame(st, size); });
    cases.emplace_back("silence" + n, [size](benchmark::State& st) { caseSilence(st, size); });
  }
  cases.emplace_back("floor", [](benchmark::State& st) { caseFloor(st, false); });
  cases.emplace_back("floor_hostftz", [](benchmark::State& st) { caseFloor(st, true); });
  if (bench->pluginAvailable) {
    cases.emplace_back("plugin_hostftz/16", [](benchmark::State& st) { casePlugin(st, 16, true); });
    cases.emplace_back("state_roundtrip", [](benchmark::State& st) { caseStateRoundTrip(st); });
  }
  // The per-call timings run once for every processor the other thread can
  // sit on, spread over the rounds.
  const int pairs = std::max<int>(rounds, placementCpuCount() - 1);
  for (int r = 0; r < rounds; ++r) {
    const std::string round = "/round" + std::to_string(r);
    for (const auto& [name, fn] : cases)
      benchmark::RegisterBenchmark((name + round).c_str(), fn)->MinTime(caseTime)->Unit(benchmark::kNanosecond);
    if (!bench->pluginAvailable) continue;
    for (int pair = r; pair < pairs; pair += rounds) {
      const std::string suffix = "/round" + std::to_string(pair);
      const std::pair<const char*, Other> latencyCases[] = {{"latency_alone", Other::none},
                                                            {"latency_contended", Other::saveLoad},
                                                            {"latency_save", Other::save},
                                                            {"latency_load", Other::load},
                                                            {"latency_spin", Other::spin}};
      for (const auto& [name, mode] : latencyCases) {
        const Other m = mode;
        benchmark::RegisterBenchmark((name + suffix).c_str(),
                                     [m, pair](benchmark::State& st) { caseLatency(st, m, false, pair); })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
      }
      for (const Other m : {Other::none, Other::saveLoad}) {
        const std::string name = m == Other::none ? "latency_floor_alone" : "latency_floor_contended";
        benchmark::RegisterBenchmark((name + suffix).c_str(),
                                     [m, pair](benchmark::State& st) { caseLatency(st, m, true, pair); })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
      }
    }
  }

  Collector collector(echo);
  benchmark::RunSpecifiedBenchmarks(&collector);
  std::fputc('\n', stderr);
  printSummary(collector, rounds, caseTime);
  benchmark::Shutdown();
  jucePeerDestroy(bench->juce);
  lv2InstanceDestroy(bench->lv2);
  lv2InstanceDestroy(bench->lv2Changing);
  return 0;
}