// Speed of the whole process call, made as a host makes it (the bundle loaded
// through its exported entry points, the component driven through its
// tables), against the bare recurrence, JUCE's IIR filter on the same samples
// and coefficients, and the least work that any process call must do.
//
// The cases run interleaved, one after the other, in several rounds; the
// summary gives the median of the rounds for each case, and the ratios.

#include <benchmark/benchmark.h>
#include <pthread.h>
#include <sched.h>
#include <xmmintrin.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "dsp/engine.h"
#include "params/parameters.h"
#include "tools/bench/juce_peer.h"
#include "tools/bench/limit_loop.h"
#include "tools/hostkit/memory_stream.h"
#include "tools/hostkit/module_loader.h"
#include "tools/hostkit/mono_block.h"
#include "tools/hostkit/param_changes.h"
#include "vst3/vst3.h"

using namespace vst3;

namespace {

constexpr int32_t kBlockSizes[] = {1, 16, 64, 512, 4096};
constexpr int32_t kMaxBlock = 4096;
constexpr int32_t kLatencyBlock = 64;
constexpr unsigned kFlushBits = 0x8040u;  // MXCSR flush-to-zero | denormals-are-zero
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A resonant mix that keeps every coefficient busy (plain values).
constexpr float kValues[6] = {3000.0f, 6.0f, 0.5f, -0.25f, 0.75f, 0.3f};
constexpr ParamID kParamIds[6] = {
    kParamCutoff, kParamQ, kParamInputCoeff, kParamLowpassCoeff, kParamBandpassCoeff, kParamHighpassCoeff};

// ---------------------------------------------------------------- the host

tresult contextQueryInterface(FUnknown*, const char*, void** obj) {
  *obj = nullptr;
  return kNoInterface;
}
uint32 contextRefCount(FUnknown*) { return 1; }
const FUnknownVtbl contextVtbl = {{contextQueryInterface, contextRefCount, contextRefCount}};
FUnknown hostContext = {&contextVtbl};

struct Instance {
  IComponent* component = nullptr;
  IAudioProcessor* processor = nullptr;
};

// Creates, initializes and activates one component as a host does; with
// busesActive false the component stays "not ready" and writes silence.
bool instanceOpen(IPluginFactory* factory, bool busesActive, Instance* out) {
  PClassInfo info{};
  if (factory->vtbl->getClassInfo(factory, 0, &info) != kResultOk) return false;
  void* obj = nullptr;
  if (factory->vtbl->createInstance(factory, info.cid, reinterpret_cast<const char*>(iidIComponent.bytes), &obj) !=
      kResultOk)
    return false;
  auto* component = static_cast<IComponent*>(obj);
  void* proc = nullptr;
  if (component->vtbl->base.initialize(component, &hostContext) != kResultOk ||
      component->vtbl->unknown.queryInterface(component, reinterpret_cast<const char*>(iidIAudioProcessor.bytes),
                                              &proc) != kResultOk) {
    component->vtbl->unknown.release(component);
    return false;
  }
  auto* processor = static_cast<IAudioProcessor*>(proc);
  ProcessSetup setup{kRealtime, kSample32, kMaxBlock, 48000.0};
  processor->vtbl->setupProcessing(processor, &setup);
  SpeakerArrangement mono = kMono;
  processor->vtbl->setBusArrangements(processor, &mono, 1, &mono, 1);
  if (busesActive) {
    component->vtbl->activateBus(component, kAudio, kInput, 0, 1);
    component->vtbl->activateBus(component, kAudio, kOutput, 0, 1);
  }
  MemoryStream state(floatBytes({kValues[0], kValues[1], kValues[2], kValues[3], kValues[4], kValues[5]}));
  component->vtbl->setState(component, state.stream());
  component->vtbl->setActive(component, 1);
  processor->vtbl->setProcessing(processor, 1);
  out->component = component;
  out->processor = processor;
  return true;
}

void instanceClose(Instance* in) {
  if (!in->component) return;
  in->component->vtbl->setActive(in->component, 0);
  in->component->vtbl->base.terminate(in->component);
  in->processor->vtbl->unknown.release(in->processor);
  in->component->vtbl->unknown.release(in->component);
  *in = Instance{};
}

inline void processCall(const Instance& in, MonoBlock& block) {
  in.processor->vtbl->process(in.processor, &block.data);
}

// ---------------------------------------------------------------- shared data

struct Bench {
  LoadedModule module;
  bool pluginAvailable = false;
  Instance plain;     // no parameter changes
  Instance changing;  // parameter changes every block
  Instance silent;    // buses inactive: not ready
  Instance state;     // state round trips and the latency runs
  std::vector<float> input;
  std::vector<float> output;
  engine coefficients{};  // the same section, computed by the engine itself
  JucePeer* juce = nullptr;
  alignas(64) std::atomic<uint8_t> floorLock{0};
};
Bench* bench = nullptr;

std::vector<float> noise(int32_t count) {
  std::vector<float> out(static_cast<size_t>(count));
  uint32_t seed = 12345u;
  for (float& v : out) {
    seed = seed * 1664525u + 1013904223u;
    v = static_cast<float>(static_cast<int32_t>(seed)) * (1.0f / 2147483648.0f);
  }
  return out;
}

// Normalized values that differ from one block to the next, so that every
// block carries a real change (a value equal to the last one is ignored).
double changingValue(uint32_t block, int param) {
  return 0.3 + 0.4 * static_cast<double>((block * 7u + static_cast<uint32_t>(param) * 131u) % 1024u) / 1024.0;
}

// ---------------------------------------------------------------- the limit

// ---------------------------------------------------------------- the floor

// The least work of any process call besides filtering: set flush-to-zero and
// denormals-are-zero if they are not set, try and release the state lock
// before and after the block, restore the two bits if they changed.
[[gnu::noinline]] void mandatoryFloor(std::atomic<uint8_t>* lock) {
  const unsigned kept = _mm_getcsr();
  if ((kept & kFlushBits) != kFlushBits) _mm_setcsr(kept | kFlushBits);
  if (lock->exchange(1) == 0) lock->exchange(0);
  // (the block)
  if (lock->exchange(1) == 0) lock->exchange(0);
  const unsigned now = _mm_getcsr();
  const unsigned restored = (now & ~kFlushBits) | (kept & kFlushBits);
  if (restored != now) _mm_setcsr(restored);
}

// The floor around a block of the bare recurrence: the least any process
// call can be, for the per-call timings below.
[[gnu::noinline]] void mandatoryFloorBlock(std::atomic<uint8_t>* lock, LimitState* filter, const float* in, float* out,
                                           int32_t count) {
  const unsigned kept = _mm_getcsr();
  if ((kept & kFlushBits) != kFlushBits) _mm_setcsr(kept | kFlushBits);
  if (lock->exchange(1) == 0) lock->exchange(0);
  limitBlock(filter, in, out, count);
  if (lock->exchange(1) == 0) lock->exchange(0);
  const unsigned now = _mm_getcsr();
  const unsigned restored = (now & ~kFlushBits) | (kept & kFlushBits);
  if (restored != now) _mm_setcsr(restored);
}

// Called through a pointer, as the host calls process through a table.
void (*volatile floorCall)(std::atomic<uint8_t>*) = mandatoryFloor;

// Runs the body with the host thread's FTZ and DAZ bits set (as many hosts
// run their audio threads) or clear, and puts the register back after.
template <class Body>
void withHostFlush(bool set, Body body) {
  const unsigned saved = _mm_getcsr();
  _mm_setcsr(set ? (saved | kFlushBits) : (saved & ~kFlushBits));
  body();
  _mm_setcsr(saved);
}

// ---------------------------------------------------------------- cases

void caseFloor(benchmark::State& st, bool hostFlush) {
  withHostFlush(hostFlush, [&] {
    for (auto _ : st) floorCall(&bench->floorLock);
  });
}

void casePlugin(benchmark::State& st, int32_t count, bool hostFlush) {
  ParamChanges none;
  MonoBlock block(bench->input.data(), bench->output.data(), count, none.changes());
  withHostFlush(hostFlush, [&] {
    for (auto _ : st) {
      processCall(bench->plain, block);
      benchmark::ClobberMemory();
    }
  });
}

// A Cutoff point at offset 0 in every block whose value stays the same
// (normalized 0: 20 Hz, exactly a float): mapped and compared every block, but
// the engine is not marked changed, so this is the host queue and the mapping
// without the coefficient computation.
void caseCutoffSame(benchmark::State& st, int32_t count) {
  ParamChanges changes;
  changes.point(kParamCutoff, 0, 0.0);
  MonoBlock block(bench->input.data(), bench->output.data(), count, changes.changes());
  for (auto _ : st) {
    processCall(bench->changing, block);
    benchmark::ClobberMemory();
  }
}

void caseChanges(benchmark::State& st, int32_t count, int params) {
  ParamChanges changes;
  for (int p = 0; p < params; ++p) changes.point(kParamIds[p], 0, changingValue(0, p));
  MonoBlock block(bench->input.data(), bench->output.data(), count, changes.changes());
  static uint32_t blockIndex = 0;
  for (auto _ : st) {
    ++blockIndex;
    for (int p = 0; p < params; ++p)
      changes.queues[static_cast<size_t>(p)].points[0].second = changingValue(blockIndex, p);
    processCall(bench->changing, block);
    benchmark::ClobberMemory();
  }
}

void caseSilence(benchmark::State& st, int32_t count) {
  ParamChanges none;
  MonoBlock block(bench->input.data(), bench->output.data(), count, none.changes());
  for (auto _ : st) {
    processCall(bench->silent, block);
    benchmark::ClobberMemory();
  }
}

void caseLimit(benchmark::State& st, int32_t count) {
  const engine& e = bench->coefficients;
  LimitState ls{e.b0, e.b1, e.b2, e.a1, e.a2, 0.0f, 0.0f};
  for (auto _ : st) {
    limitBlock(&ls, bench->input.data(), bench->output.data(), count);
    benchmark::ClobberMemory();
  }
}

void caseJuce(benchmark::State& st, int32_t count) {
  for (auto _ : st) {
    jucePeerProcess(bench->juce, bench->input.data(), bench->output.data(), count);
    benchmark::ClobberMemory();
  }
}

void caseStateRoundTrip(benchmark::State& st) {
  MemoryStream stream;
  IComponent* c = bench->state.component;
  for (auto _ : st) {
    stream.position = 0;
    stream.data.clear();
    c->vtbl->getState(c, stream.stream());
    c->vtbl->setState(c, stream.stream());
  }
}

// Process calls at block 64, each timed with the steady clock, alone or while
// another thread works without pause: saving and loading the state, only
// saving, only loading, or only spinning on memory of its own (what a busy
// neighbour costs without touching the component).
enum class Other { none, saveLoad, save, load, spin };

// The floor's lock byte with the values it guards on the same line, as the
// component keeps them.
struct alignas(64) FloorShared {
  std::atomic<uint8_t> lock{0};
  uint8_t synced = 1;
  uint8_t loaded = 0;
  float values[6] = {};
};

// What a save followed by a load does to the lock's line, without the
// component: take the lock (exchange, yield while held), copy the values,
// mark them, release; twice per round, with an allocation in between.
void floorStateRound(FloorShared* shared) {
  float copy[6];
  while (shared->lock.exchange(1) != 0) std::this_thread::yield();
  std::memcpy(copy, shared->values, sizeof copy);
  shared->synced = 0;
  shared->lock.exchange(0);
  void* bytes = std::malloc(24);
  std::memcpy(bytes, copy, sizeof copy);
  benchmark::DoNotOptimize(bytes);
  std::free(bytes);
  while (shared->lock.exchange(1) != 0) std::this_thread::yield();
  std::memcpy(shared->values, copy, sizeof copy);
  shared->synced = 0;
  shared->loaded = 1;
  shared->lock.exchange(0);
}
constexpr int kLatencyCalls = 100000;

// The two threads of a latency run sit on a fixed pair of processors, the
// audio thread always on the same one and the other thread on the next one
// of the allowed set in each round: what a cache line costs to move between
// two processors depends on where they are (on this machine a few tens of ns
// or well over a hundred), so every case of a round sees the same pair.
struct Placement {
  cpu_set_t allowed;
  std::vector<int> cpus;
  int audio = -1;
};
Placement placement;

void placementInit() {
  CPU_ZERO(&placement.allowed);
  if (pthread_getaffinity_np(pthread_self(), sizeof placement.allowed, &placement.allowed) != 0) return;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &placement.allowed)) placement.cpus.push_back(c);
  placement.audio = sched_getcpu();
}

bool pin(pthread_t thread, int cpu) {
  if (cpu < 0) return false;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  return pthread_setaffinity_np(thread, sizeof one, &one) == 0;
}

int partnerCpu(int round) {
  std::vector<int> others;
  for (int c : placement.cpus)
    if (c != placement.audio) others.push_back(c);
  return others.empty() ? -1 : others[static_cast<size_t>(round) % others.size()];
}

void caseLatency(benchmark::State& st, Other mode, bool floorOnly, int round) {
  static FloorShared floorShared;
  const engine& e = bench->coefficients;
  LimitState filter{e.b0, e.b1, e.b2, e.a1, e.a2, 0.0f, 0.0f};
  std::vector<float> durations(kLatencyCalls);
  ParamChanges none;
  MonoBlock block(bench->input.data(), bench->output.data(), kLatencyBlock, none.changes());
  std::atomic<bool> stop{false};
  std::atomic<bool> started{false};
  std::atomic<uint64_t> rounds{0};
  std::thread other;
  if (mode != Other::none) {
    other = std::thread([&] {
      MemoryStream saved;
      MemoryStream loaded(floatBytes({kValues[0], kValues[1], kValues[2], kValues[3], kValues[4], kValues[5]}));
      alignas(64) std::atomic<uint8_t> own{0};
      IComponent* c = bench->state.component;
      started.store(true);
      uint64_t n = 0;
      while (!stop.load(std::memory_order_relaxed)) {
        if (floorOnly) {
          floorStateRound(&floorShared);
          ++n;
          continue;
        }
        if (mode == Other::saveLoad || mode == Other::save) {
          saved.position = 0;
          saved.data.clear();
          c->vtbl->getState(c, saved.stream());
        }
        if (mode == Other::saveLoad || mode == Other::load) c->vtbl->setState(c, loaded.stream());
        if (mode == Other::spin) {
          for (int k = 0; k < 16; ++k) own.exchange(1);
        }
        ++n;
      }
      rounds.store(n);
    });
    pin(other.native_handle(), partnerCpu(round));
    while (!started.load()) std::this_thread::yield();
  }
  pin(pthread_self(), placement.audio);
  for (auto _ : st) {
    for (int i = 0; i < kLatencyCalls; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      if (floorOnly)
        mandatoryFloorBlock(&floorShared.lock, &filter, block.input, block.output, kLatencyBlock);
      else
        processCall(bench->state, block);
      const auto t1 = std::chrono::steady_clock::now();
      durations[static_cast<size_t>(i)] = static_cast<float>(std::chrono::duration<double, std::nano>(t1 - t0).count());
    }
  }
  stop.store(true);
  if (other.joinable()) other.join();
  pthread_setaffinity_np(pthread_self(), sizeof placement.allowed, &placement.allowed);
  st.counters["other_cpu"] = mode == Other::none ? -1 : partnerCpu(round);
  std::sort(durations.begin(), durations.end());
  st.counters["p50_ns"] = durations[kLatencyCalls / 2];
  st.counters["p999_ns"] = durations[kLatencyCalls - kLatencyCalls / 1000];
  st.counters["max_ns"] = durations.back();
  st.counters["other_rounds"] = static_cast<double>(rounds.load());
}

// ---------------------------------------------------------------- results

// Keeps every run's time per iteration (CPU time, ns) and counters by case
// name, the round stripped; prints the runs only when asked.
class Collector : public benchmark::ConsoleReporter {
 public:
  explicit Collector(bool echo) : echo_(echo) {}
  bool ReportContext(const Context& context) override {
    return echo_ ? benchmark::ConsoleReporter::ReportContext(context) : true;
  }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) {
        std::fprintf(stderr, "%s: %s\n", run.benchmark_name().c_str(), run.error_message.c_str());
        continue;
      }
      std::string name = run.benchmark_name();
      name = name.substr(0, name.rfind("/round"));
      times[name].push_back(run.GetAdjustedCPUTime());
      for (const auto& [key, counter] : run.counters) counters[name][key].push_back(counter.value);
    }
    if (echo_)
      benchmark::ConsoleReporter::ReportRuns(runs);
    else
      std::fputc('.', stderr);
  }
  std::map<std::string, std::vector<double>> times;
  std::map<std::string, std::map<std::string, std::vector<double>>> counters;

 private:
  bool echo_;
};

double median(std::vector<double> v) {
  if (v.empty()) return kNaN;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

std::string cpuModel() {
  std::FILE* f = std::fopen("/proc/cpuinfo", "r");
  std::string model = "unknown CPU";
  if (!f) return model;
  char line[512];
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, "model name", 10) == 0) {
      const char* colon = std::strchr(line, ':');
      if (colon) {
        model = colon + 2;
        while (!model.empty() && (model.back() == '\n' || model.back() == ' ')) model.pop_back();
      }
      break;
    }
  }
  std::fclose(f);
  return model;
}

void printSummary(const Collector& c, int rounds, double caseTime) {
  auto t = [&](const std::string& name) {
    auto it = c.times.find(name);
    return it == c.times.end() ? kNaN : median(it->second);
  };
  auto counter = [&](const std::string& name, const char* key) {
    auto it = c.counters.find(name);
    if (it == c.counters.end()) return kNaN;
    auto k = it->second.find(key);
    return k == it->second.end() ? kNaN : median(k->second);
  };
  auto counterMax = [&](const std::string& name, const char* key) {
    auto it = c.counters.find(name);
    if (it == c.counters.end()) return kNaN;
    auto k = it->second.find(key);
    return k == it->second.end() ? kNaN : *std::max_element(k->second.begin(), k->second.end());
  };
  auto n = [](int32_t size) { return "/" + std::to_string(size); };

  std::printf("\nprocess_bench: %s; %s; %s\n", cpuModel().c_str(), QF_BENCH_COMPILER, QF_BENCH_FLAGS);
  std::printf("medians of %d interleaved rounds, %.2f s per case and round, mono, 48000 Hz; times in ns\n\n", rounds,
              caseTime);
  std::printf(
      "| block | plug-in /call | plug-in /sample | limit /call | JUCE IIR /call | plug-in / limit | "
      "plug-in / JUCE | 1 Cutoff change /call | 6 changes /call | silence /call |\n");
  std::printf("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  for (int32_t size : kBlockSizes) {
    const double p = t("plugin" + n(size)), l = t("limit" + n(size)), j = t("juce" + n(size));
    std::printf("| %d | %.1f | %.3f | %.1f | %.1f | %.3f | %.3f | %.1f | %.1f | %.1f |\n", size, p, p / size, l, j,
                p / l, p / j, t("cutoff" + n(size)), t("six" + n(size)), t("silence" + n(size)));
  }
  const double rate = t("limit/4096") / 4096.0;
  const double fixed = t("plugin/16") - 16.0 * rate;
  const double fixedFlush = t("plugin_hostftz/16") - 16.0 * rate;
  const double floor = t("floor"), floorFlush = t("floor_hostftz");
  const double cutoffExtra = t("cutoff/16") - t("plugin/16");
  const double quiet = counter("latency_alone", "p999_ns"), loaded = counter("latency_contended", "p999_ns");
  std::printf("\n| measure | ns | goal |\n|---|---:|---|\n");
  std::printf("| limit loop rate at 4096 (per sample) | %.3f | |\n", rate);
  std::printf("| fixed cost per call: plug-in at 16 − 16 × limit rate (host FTZ/DAZ clear) | %.1f | ≤ floor + 15 |\n",
              fixed);
  std::printf("| mandatory floor (host FTZ/DAZ clear) | %.1f | |\n", floor);
  std::printf("| fixed cost − floor (host FTZ/DAZ clear) | %.1f | ≤ 15 |\n", fixed - floor);
  std::printf("| fixed cost per call (host FTZ/DAZ already set) | %.1f | |\n", fixedFlush);
  std::printf("| mandatory floor (host FTZ/DAZ already set) | %.1f | |\n", floorFlush);
  std::printf("| fixed cost − floor (host FTZ/DAZ already set) | %.1f | ≤ 15 |\n", fixedFlush - floorFlush);
  std::printf("| one Cutoff change per block, extra at 16 | %.1f | ≤ 80 |\n", cutoffExtra);
  std::printf(
      "| of which the host queue and the mapping (a Cutoff point whose value does not change), at 16 | %.1f | |\n",
      t("cutoff_same/16") - t("plugin/16"));
  std::printf("| six changes per block, extra at 16 | %.1f | |\n", t("six/16") - t("plugin/16"));
  std::printf("| getState + setState round trip | %.1f | |\n", t("state_roundtrip"));
  std::printf(
      "\nprocess calls at block 64, each timed with the steady clock (%d calls per run; ns; median over the "
      "processor pairs)\n\n",
      kLatencyCalls);
  std::printf(
      "| audio thread | other thread, without pause | p50 | p99.9 | max | p99.9 / alone | other thread's rounds |\n");
  std::printf("|---|---|---:|---:|---:|---:|---:|\n");
  const struct {
    const char* name;
    const char* audio;
    const char* other;
    const char* alone;
  } latencyRows[] = {
      {"latency_alone", "plug-in", "none", "latency_alone"},
      {"latency_contended", "plug-in", "getState + setState", "latency_alone"},
      {"latency_save", "plug-in", "getState only", "latency_alone"},
      {"latency_load", "plug-in", "setState only", "latency_alone"},
      {"latency_spin", "plug-in", "exchanges on memory of its own", "latency_alone"},
      {"latency_floor_alone", "floor + limit block", "none", "latency_floor_alone"},
      {"latency_floor_contended", "floor + limit block", "the same lock traffic on the floor's lock",
       "latency_floor_alone"},
  };
  for (const auto& row : latencyRows) {
    std::printf("| %s | %s | %.0f | %.0f | %.0f | %.2f | %.0f |\n", row.audio, row.other, counter(row.name, "p50_ns"),
                counter(row.name, "p999_ns"), counter(row.name, "max_ns"),
                counter(row.name, "p999_ns") / counter(row.alone, "p999_ns"), counter(row.name, "other_rounds"));
  }
  std::printf("\nlargest single call seen in any run: alone %.0f ns, with getState + setState %.0f ns\n",
              counterMax("latency_alone", "max_ns"), counterMax("latency_contended", "max_ns"));
  // Pair by pair: where the other thread sits decides most of it.
  auto series = [&](const char* name, const char* key) {
    auto it = c.counters.find(name);
    return it == c.counters.end() || !it->second.count(key) ? std::vector<double>{} : it->second.at(key);
  };
  const std::vector<double> pairCpu = series("latency_contended", "other_cpu");
  if (!pairCpu.empty()) {
    std::printf("\np99.9 per processor pair (audio thread on CPU %d), ns\n\n", placement.audio);
    std::printf(
        "| other thread's CPU | plug-in alone | plug-in, getState + setState | plug-in, unrelated spin | "
        "floor alone | floor, same lock traffic |\n|---:|---:|---:|---:|---:|---:|\n");
    const std::vector<double> a = series("latency_alone", "p999_ns"), b = series("latency_contended", "p999_ns"),
                              sp = series("latency_spin", "p999_ns"), fa = series("latency_floor_alone", "p999_ns"),
                              fc = series("latency_floor_contended", "p999_ns");
    for (size_t i = 0; i < pairCpu.size(); ++i) {
      auto at = [i](const std::vector<double>& v) { return i < v.size() ? v[i] : kNaN; };
      std::printf("| %.0f | %.0f | %.0f | %.0f | %.0f | %.0f |\n", pairCpu[i], at(a), at(b), at(sp), at(fa), at(fc));
    }
  }
  // Pair by pair: the plug-in against the floor.
  auto perRound = [&](const char* a, const char* b, const char* key) {
    std::vector<double> ratios;
    auto ia = c.counters.find(a), ib = c.counters.find(b);
    if (ia == c.counters.end() || ib == c.counters.end()) return ratios;
    const auto &va = ia->second.at(key), &vb = ib->second.at(key);
    for (size_t i = 0; i < std::min(va.size(), vb.size()); ++i) ratios.push_back(va[i] / vb[i]);
    return ratios;
  };
  const std::vector<double> versusFloor = perRound("latency_contended", "latency_floor_contended", "p999_ns");
  const std::vector<double> versusFloorP50 = perRound("latency_contended", "latency_floor_contended", "p50_ns");
  if (!versusFloor.empty()) {
    std::printf("audio thread on CPU %d; the other thread on CPU", placement.audio);
    auto cpus = c.counters.find("latency_contended");
    if (cpus != c.counters.end() && cpus->second.count("other_cpu"))
      for (double cpu : cpus->second.at("other_cpu")) std::printf(" %.0f", cpu);
    std::printf("\n");
    std::printf(
        "with getState + setState, plug-in / floor on the same pair, median of pairs: p50 %.2f×, p99.9 %.2f× "
        "(pairs from %.2f× to %.2f×)\n",
        median(versusFloorP50), median(versusFloor), *std::min_element(versusFloor.begin(), versusFloor.end()),
        *std::max_element(versusFloor.begin(), versusFloor.end()));
  }
  std::printf("\n| goal | measured | met |\n|---|---:|---|\n");
  auto goal = [](const char* what, double value, double limit, const char* unit) {
    std::printf("| %s ≤ %.2f%s | %.3f%s | %s |\n", what, limit, unit, value, unit, value <= limit ? "yes" : "no");
  };
  goal("plug-in / limit at 512", t("plugin/512") / t("limit/512"), 1.05, "×");
  goal("plug-in / limit at 4096", t("plugin/4096") / t("limit/4096"), 1.02, "×");
  goal("plug-in / JUCE IIR at 512", t("plugin/512") / t("juce/512"), 1.03, "×");
  goal("fixed cost − floor (FTZ/DAZ clear)", fixed - floor, 15.0, " ns");
  goal("fixed cost − floor (FTZ/DAZ set)", fixedFlush - floorFlush, 15.0, " ns");
  goal("one Cutoff change, extra", cutoffExtra, 80.0, " ns");
  goal("p99.9 contended / alone", loaded / quiet, 2.0, "×");
  goal("the same for the floor + limit block",
       counter("latency_floor_contended", "p999_ns") / counter("latency_floor_alone", "p999_ns"), 2.0, "×");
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
  Instance fresh;
  IPluginFactory* factory = bench->module.getPluginFactory();
  if (!instanceOpen(factory, true, &fresh)) return;
  std::vector<float> ours(512), peer(512), limit(512);
  ParamChanges none;
  MonoBlock block(bench->input.data(), ours.data(), 512, none.changes());
  processCall(fresh, block);
  instanceClose(&fresh);
  jucePeerReset(bench->juce);
  jucePeerProcess(bench->juce, bench->input.data(), peer.data(), 512);
  engine e = bench->coefficients;
  plugin_process(&e, bench->input.data(), limit.data(), 512);
  const bool sameJuce = std::memcmp(ours.data(), peer.data(), 512 * sizeof(float)) == 0;
  const bool sameEngine = std::memcmp(ours.data(), limit.data(), 512 * sizeof(float)) == 0;
  std::fprintf(stderr, "output of one block from rest: plug-in %s the engine, %s JUCE's filter\n",
               sameEngine ? "matches" : "DIFFERS FROM", sameJuce ? "matches" : "DIFFERS FROM");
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
  static Bench shared;
  bench = &shared;
  bench->input = noise(kMaxBlock);
  bench->output.assign(kMaxBlock, 0.0f);
  plugin_set_sample_rate(&bench->coefficients, 48000.0f);
  for (uint64_t i = 0; i < 6; ++i) plugin_set_parameter(&bench->coefficients, i, kValues[i]);
  plugin_reset(&bench->coefficients);
  const engine& e = bench->coefficients;
  bench->juce = jucePeerCreate(e.b0, e.b1, e.b2, e.a1, e.a2);

  const std::string bundle = bundlePath();
  if (moduleLoad(bundleModulePath(bundle), &bench->module) &&
      (!bench->module.moduleEntry || bench->module.moduleEntry(bench->module.handle))) {
    IPluginFactory* factory = bench->module.getPluginFactory();
    bench->pluginAvailable = instanceOpen(factory, true, &bench->plain) &&
                             instanceOpen(factory, true, &bench->changing) &&
                             instanceOpen(factory, false, &bench->silent) && instanceOpen(factory, true, &bench->state);
  }
  if (!bench->pluginAvailable)
    std::fprintf(stderr, "no component from %s: measuring the peers only\n", bundle.c_str());
  else
    checkSameOutput();

  using Fn = std::function<void(benchmark::State&)>;
  std::vector<std::pair<std::string, Fn>> cases;
  for (int32_t size : kBlockSizes) {
    const std::string n = "/" + std::to_string(size);
    cases.emplace_back("limit" + n, [size](benchmark::State& st) { caseLimit(st, size); });
    cases.emplace_back("juce" + n, [size](benchmark::State& st) { caseJuce(st, size); });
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
  const int pairs = std::max<int>(rounds, static_cast<int>(placement.cpus.size()) - 1);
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

  instanceClose(&bench->plain);
  instanceClose(&bench->changing);
  instanceClose(&bench->silent);
  instanceClose(&bench->state);
  jucePeerDestroy(bench->juce);
  if (bench->module.moduleExit) bench->module.moduleExit();
  moduleUnload(&bench->module);
  return 0;
}
