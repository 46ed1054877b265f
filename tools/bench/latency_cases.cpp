// The per-call timings of process_bench: process calls at block 64, each
// timed with the steady clock, alone or while another thread works without
// pause, with the two threads pinned to a pair of processors.
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "tools/bench/bench_setting.h"
#include "tools/bench/process_bench.h"
#include "tools/hostkit/memory_stream.h"
#include "tools/hostkit/mono_block.h"
#include "tools/hostkit/param_changes.h"

using namespace vst3;

namespace {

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

}  // namespace

void placementInit() {
  CPU_ZERO(&placement.allowed);
  if (pthread_getaffinity_np(pthread_self(), sizeof placement.allowed, &placement.allowed) != 0) return;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &placement.allowed)) placement.cpus.push_back(c);
  placement.audio = sched_getcpu();
}

int placementAudioCpu() { return placement.audio; }
int placementCpuCount() { return static_cast<int>(placement.cpus.size()); }

void caseLatency(benchmark::State& st, Other mode, bool floorOnly, int round) {
  static FloorShared floorShared;
  LimitState filter = benchLimit(bench->coefficients);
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
      MemoryStream loaded(floatBytes(kBenchValues, 6));
      alignas(64) std::atomic<uint8_t> own{0};
      IComponent* c = bench->state.component();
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
        bench->state.process(block.data);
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