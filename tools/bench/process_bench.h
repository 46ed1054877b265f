// What the parts of process_bench share: the instances of the plug-in set up
// once through the host kit, the cases that time them, and the report.
#pragma once

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "dsp/engine.h"
#include "tools/bench/juce_peer.h"
#include "tools/bench/limit_loop.h"
#include "tools/bench/lv2_instance.h"
#include "tools/hostkit/plugin_host.h"

inline constexpr int32_t kBlockSizes[] = {1, 16, 64, 512, 4096};
inline constexpr int32_t kMaxBlock = 4096;
inline constexpr int32_t kLatencyBlock = 64;
inline constexpr int kLatencyCalls = 100000;

// Everything the cases run on, set up by main before the first case.
struct Bench {
  HostedModule module;
  bool pluginAvailable = false;
  HostedComponent plain;     // no parameter changes
  HostedComponent changing;  // parameter changes every block
  HostedComponent silent;    // buses inactive: not ready
  HostedComponent state;     // state round trips and the latency runs
  std::vector<float> input;
  std::vector<float> output;
  engine coefficients{};  // the same section, computed by the engine itself
  JucePeer* juce = nullptr;
  Lv2Instance* lv2 = nullptr;          // the LV2 edition, controls unchanged
  Lv2Instance* lv2Changing = nullptr;  // the LV2 edition, Cutoff changed every run
  alignas(64) std::atomic<uint8_t> floorLock{0};
};
extern Bench* bench;

// ---- process_cases.cpp: the plug-in, its peers and the floor, call after call

void caseFloor(benchmark::State& st, bool hostFlush);
void casePlugin(benchmark::State& st, int32_t count, bool hostFlush);
void caseCutoffSame(benchmark::State& st, int32_t count);
void caseChanges(benchmark::State& st, int32_t count, int params);
void caseSilence(benchmark::State& st, int32_t count);
void caseLimit(benchmark::State& st, int32_t count);
void caseJuce(benchmark::State& st, int32_t count);
void caseLv2(benchmark::State& st, int32_t count);
void caseLv2Cutoff(benchmark::State& st, int32_t count);
void caseStateRoundTrip(benchmark::State& st);
// The floor around a block of the bare recurrence: the least any process call can be.
void mandatoryFloorBlock(std::atomic<uint8_t>* lock, LimitState* filter, const float* in, float* out, int32_t count);

// ---- latency_cases.cpp: single calls timed while another thread works

// What the other thread does without pause: nothing, save and load the state,
// only save, only load, or only spin on memory of its own (what a busy
// neighbour costs without touching the component).
enum class Other { none, saveLoad, save, load, spin };

// Finds the processors this process may run on; the audio thread keeps the current one.
void placementInit();
int placementAudioCpu();
int placementCpuCount();
void caseLatency(benchmark::State& st, Other mode, bool floorOnly, int round);

// ---- bench_report.cpp: the summary tables

// Keeps every run's time per iteration (CPU time, ns) and counters by case
// name, the round stripped; prints the runs only when asked.
class Collector : public benchmark::ConsoleReporter {
 public:
  explicit Collector(bool echo) : echo_(echo) {}
  bool ReportContext(const Context& context) override;
  void ReportRuns(const std::vector<Run>& runs) override;

  std::map<std::string, std::vector<double>> times;
  std::map<std::string, std::map<std::string, std::vector<double>>> counters;

 private:
  bool echo_;
};

void printSummary(const Collector& c, int rounds, double caseTime);
