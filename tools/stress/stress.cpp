// Stress run of one component as a host drives it from two threads: an audio
// thread calls process with random block sizes and automation, another thread
// saves and loads the state with valid and invalid data. It checks that
//  - every saved state is whole: one that was loaded, or one that the audio
//    thread's automation set (each automated block sets all six parameters to
//    one "code" tuple, so a mixture of two shows);
//  - no valid load is lost: while automation pauses, the first block that
//    starts after setState returned already sounds like the loaded state
//    (silence for all-zero mixing coefficients, the inverted input for an
//    input coefficient of -1), and a refused load changes nothing;
//  - no change is lost: in rounds, a first block alone takes up any load
//    made before (a load not yet taken up wins over changes by design), then
//    saves run back to back while the audio thread sends a few blocks of
//    automation; after a block alone again, the next save holds the last
//    value sent for each parameter, and the filter sounds, bit for bit, like
//    a fresh component given those values;
// and reports the worst process call time. Usage: quillfilter_stress [seconds]
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "tools/hostkit/build_bundle.h"
#include "tools/hostkit/memory_stream.h"
#include "tools/hostkit/mono_block.h"
#include "tools/hostkit/param_changes.h"
#include "tools/hostkit/plugin_host.h"
#include "tools/sheet/product_sheet.h"
#include "vst3/vst3.h"

using namespace vst3;
using Clock = std::chrono::steady_clock;

namespace {

using sheet::params;

using State = std::array<float, sheet::paramCount>;
using Bits = std::array<uint32_t, sheet::paramCount>;

Bits bitsOf(const State& s) {
  Bits b;
  for (int k = 0; k < 6; ++k) b[k] = std::bit_cast<uint32_t>(s[k]);
  return b;
}

// The automation's tuples: code k sets each parameter to a normalized value
// derived from k; the Lowpass coefficient carries k itself exactly.
std::array<double, 6> codeNormalized(uint32_t k) {
  k &= 0xFFFF;
  return {((k * 13) & 1023) / 1024.0,       ((k * 31) & 1023) / 1024.0,
          ((k * 40503) & 0xFFFF) / 65536.0, k / 65536.0,
          ((k * 9973) & 0xFFFF) / 65536.0,  ((k * 7919 + 12345) & 0xFFFF) / 65536.0};
}

// Whether a saved state is code tuple k for some k: exact for the linear
// parameters, within rounding for the logarithmic Cutoff.
bool isCodeTuple(const State& s) {
  const double code = (static_cast<double>(s[3]) + 1.0) * 32768.0;
  if (!(code >= 0 && code < 65536) || code != std::floor(code)) return false;
  const auto n = codeNormalized(static_cast<uint32_t>(code));
  for (int k = 1; k < 6; ++k)
    if (s[k] != static_cast<float>((params[k].max - params[k].min) * n[k] + params[k].min)) return false;
  const sheet::ParamFacts& c = params[sheet::pCutoff];
  const double cutoff = std::exp(n[0] * std::log(c.max / c.min)) * c.min;
  return std::fabs(s[0] - cutoff) <= 1e-5 * cutoff;
}

// Processor time of the calling thread, which stops while it is preempted.
double threadCpuMicros() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

enum BlockClass : int { kEmpty, kSilent, kInverted, kOther };

// The steps of a round that checks that no change is lost.
enum Round : int { kRoundIdle, kRoundAsked, kRoundReady, kRoundSent, kRoundQuiet, kRoundChecked };
constexpr int32_t kCheckBlock = 256;

struct Shared {
  std::atomic<bool> stop{false};
  std::atomic<bool> automate{true};
  std::atomic<int> round{kRoundIdle};
  // Odd while the state thread is inside getState or setState.
  std::atomic<uint64_t> stateCalls{0};
  // Written by the audio thread before it moves the round on.
  std::array<double, 6> lastSent{};
  std::array<float, kCheckBlock> checkIn{}, checkOut{};
  uint64_t roundsBesideSaves = 0;  // rounds whose last block overlapped a save
  std::atomic<uint64_t> blocksStarted{0};
  // The class of each finished block, stamped with its number.
  static constexpr size_t kRing = 4096;
  std::array<std::atomic<uint64_t>, kRing> stamp{};
  std::array<std::atomic<int>, kRing> cls{};
  // Audio thread statistics.
  double worstMicros = 0;
  double worstCpuMicros = 0;  // processor time of that call: the rest was spent preempted
  double worstCpuAny = 0;     // the most processor time any call took
  int32_t worstBlock = 0;
  double totalMicros = 0;
  std::array<uint64_t, 10001> histogram{};  // process call times by whole microsecond
  uint64_t automatedBlocks = 0;
};

struct Failures {
  std::mutex lock;
  int count = 0;
  void report(const char* what) {
    std::lock_guard<std::mutex> g(lock);
    if (count++ < 20) std::fprintf(stderr, "stress: FAILED: %s\n", what);
  }
};

void audioThread(IAudioProcessor* p, Shared* sh, Failures* fail) {
  std::mt19937 rng(1);
  std::vector<float> in(1024), out(1024);
  ParamChanges changes;
  for (const sheet::ParamFacts& p : params) changes.queue(p.id).points.reserve(2);
  uint32_t code = 0;
  uint32_t noise = 12345;
  // One process call of n samples; automated, it sets one code tuple at the
  // block's start and, with `after`, the next one at its last sample.
  auto runBlock = [&](int32_t n, bool automate, bool after) {
    for (int32_t i = 0; i < n; ++i) {
      noise = noise * 1664525u + 1013904223u;
      in[i] = static_cast<float>(static_cast<int32_t>(noise)) / 4294967296.0f;  // within ±0.5
    }
    for (int k = 0; k < 6; ++k) {
      ParamQueue& q = changes.queues[k];
      q.points.clear();
      if (!automate) continue;
      q.points.emplace_back(0, codeNormalized(code)[k]);
      if (after) q.points.emplace_back(n > 1 ? n - 1 : 1, codeNormalized(code + 1)[k]);
    }
    if (automate) {
      code = (code + (after ? 2 : 1)) & 0xFFFF;
      sh->automatedBlocks++;
    }

    MonoBlock block(in.data(), out.data(), n, changes.changes());

    const uint64_t number = sh->blocksStarted.fetch_add(1) + 1;
    const double cpu0 = threadCpuMicros();
    const auto t0 = Clock::now();
    const tresult r = p->vtbl->process(p, &block.data);
    const double micros = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    const double cpu = threadCpuMicros() - cpu0;
    if (r != kResultOk) fail->report("process did not return kResultOk");
    sh->totalMicros += micros;
    sh->histogram[std::min<size_t>(static_cast<size_t>(micros), 10000)]++;
    if (micros > sh->worstMicros) {
      sh->worstMicros = micros;
      sh->worstCpuMicros = cpu;
      sh->worstBlock = n;
    }
    sh->worstCpuAny = std::max(sh->worstCpuAny, cpu);

    BlockClass c = n == 0 ? kEmpty : kSilent;
    for (int32_t i = 0; i < n && c != kOther; ++i) {
      if (!std::isfinite(out[i]))
        c = kOther;
      else if (c == kSilent && out[i] != 0.0f)
        c = kInverted;
      // The fast approximations leave a gain error that a resonance can ring
      // up to a few thousandths; other sounds differ by tenths.
      if (c == kInverted && std::fabs(out[i] + in[i]) > 0.05f) c = kOther;
    }
    const size_t slot = number % Shared::kRing;
    sh->cls[slot].store(c);
    sh->stamp[slot].store(number);
  };
  // Waits for the state thread's step of a round; false after 10 seconds.
  auto awaitRound = [&](int step) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (sh->round.load() != step)
      if (Clock::now() > deadline)
        return false;
      else
        std::this_thread::yield();
    return true;
  };

  while (!sh->stop.load()) {
    if (sh->round.load() == kRoundAsked) {
      // The state thread waits: this call holds the lock and takes up a load
      // made before the round, which would otherwise win over its changes.
      runBlock(static_cast<int32_t>(rng() % 257), false, false);
      sh->round.store(kRoundReady);
      // A few automated blocks while saves run back to back on the other
      // thread; the last one always ends with a point after its first sample.
      const int blocks = 1 + static_cast<int>(rng() % 6);
      for (int b = 0; b < blocks; ++b) {
        const int32_t n = static_cast<int32_t>(rng() % 257);
        const uint64_t calls = sh->stateCalls.load();
        if (b == blocks - 1) {
          for (int k = 0; k < 6; ++k) sh->lastSent[k] = codeNormalized(code + 1)[k];
        }
        runBlock(n, true, b == blocks - 1 || rng() % 2 == 0);
        if (b == blocks - 1 && (calls % 2 == 1 || sh->stateCalls.load() != calls)) sh->roundsBesideSaves++;
      }
      sh->round.store(kRoundSent);
      if (!awaitRound(kRoundQuiet)) {
        fail->report("the state thread did not go quiet");
        continue;
      }
      // Alone now: this call holds the lock and brings in whatever the
      // blocks before it could only record.
      runBlock(kCheckBlock, false, false);
      std::copy(in.begin(), in.begin() + kCheckBlock, sh->checkIn.begin());
      std::copy(out.begin(), out.begin() + kCheckBlock, sh->checkOut.begin());
      sh->round.store(kRoundChecked);
      // Nothing more is sent until the state thread has saved.
      if (!awaitRound(kRoundIdle)) fail->report("the state thread did not end the round");
      continue;
    }
    const int32_t n = rng() % 8 == 0 ? 0 : static_cast<int32_t>(rng() % 1025);
    runBlock(n, sh->automate.load() && rng() % 4 != 0, rng() % 2 == 0);
  }
}

// Marks the state thread's calls, so the audio thread can tell a round's
// last block met one.
std::atomic<uint64_t>* stateCalls = nullptr;
struct InStateCall {
  InStateCall() {
    if (stateCalls) stateCalls->fetch_add(1);
  }
  ~InStateCall() {
    if (stateCalls) stateCalls->fetch_add(1);
  }
};

bool saveState(IComponent* c, State* s) {
  MemoryStream stream;
  tresult r;
  {
    InStateCall mark;
    r = c->vtbl->getState(c, stream.stream());
  }
  if (r != kResultOk || stream.data.size() != sheet::stateSize) return false;
  floatsFromBytes(stream.data.data(), s->data(), s->size());
  return true;
}

tresult loadState(IComponent* c, const State& s, int fault = 0) {
  MemoryStream stream(floatBytes(s.data(), s.size()));
  if (fault == 1) stream.data.resize(23);
  if (fault == 2) stream.data.push_back(0);
  if (fault == 3) stream.readLimit = 12;
  if (fault == 4) stream.failTell = true;
  if (fault == 5) stream.data.clear();
  InStateCall mark;
  return c->vtbl->setState(c, stream.stream());
}

// The class of the first block with samples that starts after block `after`.
BlockClass nextHeard(Shared* sh, uint64_t after, Failures* fail) {
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  for (uint64_t number = after + 1; Clock::now() < deadline;) {
    const size_t slot = number % Shared::kRing;
    const uint64_t stamp = sh->stamp[slot].load();
    if (stamp < number) {
      std::this_thread::yield();
      continue;
    }
    const int c = sh->cls[slot].load();
    if (sh->stamp[slot].load() != number) {
      fail->report("stress: the audio thread ran too far ahead to observe");
      return kOther;
    }
    if (c != kEmpty) return static_cast<BlockClass>(c);
    ++number;
  }
  fail->report("no block ran for 10 seconds");
  return kOther;
}

// Whether a save is torn: neither a loaded state nor one code tuple.
bool torn(const std::set<Bits>& loaded, const State& s) { return !loaded.count(bitsOf(s)) && !isCodeTuple(s); }

// One round of the check that no change is lost; returns the saves it checked.
uint64_t lossRound(IPluginFactory* factory, IComponent* c, Shared* sh, Failures* fail, const std::set<Bits>& loaded) {
  uint64_t saves = 0;
  sh->round.store(kRoundAsked);
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (sh->round.load() == kRoundAsked) {
    if (Clock::now() > deadline) {
      fail->report("the audio thread did not start the round");
      sh->round.store(kRoundIdle);
      return saves;
    }
    std::this_thread::yield();
  }
  // Saves back to back while the changes go out, so that the audio thread
  // often finds the lock taken; no loads, so the last change must win.
  while (sh->round.load() != kRoundSent) {
    if (Clock::now() > deadline) {
      fail->report("the audio thread did not send the round's changes");
      sh->round.store(kRoundIdle);
      return saves;
    }
    State s;
    if (!saveState(c, &s)) {
      fail->report("getState failed");
      continue;
    }
    ++saves;
    if (torn(loaded, s)) fail->report("torn state saved during a round");
  }
  sh->round.store(kRoundQuiet);
  while (sh->round.load() != kRoundChecked) {
    if (Clock::now() > deadline + std::chrono::seconds(10)) {
      fail->report("the audio thread did not run the round's check block");
      sh->round.store(kRoundIdle);
      return saves;
    }
    std::this_thread::yield();
  }
  State saved;
  const bool ok = saveState(c, &saved);
  const std::array<double, 6> sent = sh->lastSent;
  const std::array<float, kCheckBlock> in = sh->checkIn, heard = sh->checkOut;
  sh->round.store(kRoundIdle);
  if (!ok) {
    fail->report("getState failed");
    return saves;
  }

  // A fresh component given the values last sent, through the same host calls.
  HostedComponent twin;
  std::string error;
  ComponentSetup setup;
  setup.maxBlock = 1024;
  if (!twin.create(factory, sheet::componentClass.cid, setup, &error)) {
    fail->report("the reference component could not be created");
    return saves;
  }
  ParamChanges changes;
  for (int k = 0; k < 6; ++k) changes.point(params[k].id, 0, sent[k]);
  std::array<float, kCheckBlock> twinIn = in, twinOut{};
  MonoBlock block(twinIn.data(), twinOut.data(), kCheckBlock, changes.changes());
  IAudioProcessor* tp = twin.processor();
  if (tp->vtbl->process(tp, &block.data) != kResultOk) fail->report("the reference component's process failed");
  State want;
  if (!saveState(twin.component(), &want)) fail->report("the reference component's getState failed");
  if (bitsOf(saved) != bitsOf(want)) {
    char what[320];
    std::snprintf(what, sizeof what,
                  "a change was lost: saved %g %g %g %g %g %g after the last values %g %g %g %g %g %g", saved[0],
                  saved[1], saved[2], saved[3], saved[4], saved[5], want[0], want[1], want[2], want[3], want[4],
                  want[5]);
    fail->report(what);
  } else {
    for (int32_t i = 0; i < kCheckBlock; ++i) {
      if (std::bit_cast<uint32_t>(heard[i]) != std::bit_cast<uint32_t>(twinOut[i])) {
        char what[160];
        std::snprintf(what, sizeof what, "the filter does not use the last values sent (sample %d: %a, want %a)", i,
                      static_cast<double>(heard[i]), static_cast<double>(twinOut[i]));
        fail->report(what);
        break;
      }
    }
  }
  return saves;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1                        ? std::atof(argv[1])
                         : std::getenv("STRESS_SECONDS") ? std::atof(std::getenv("STRESS_SECONDS"))
                                                         : 30;
  HostedModule module;
  HostedComponent component;
  std::string error;
  ComponentSetup setup;
  setup.maxBlock = 1024;
  if (!module.open(bundlePath(), &error) ||
      !component.create(module.factory(), sheet::componentClass.cid, setup, &error)) {
    std::fprintf(stderr, "stress: %s\n", error.c_str());
    return 2;
  }
  IComponent* c = component.component();
  IAudioProcessor* p = component.processor();

  Shared sh;
  Failures fail;
  std::set<Bits> loaded = {bitsOf(sheet::defaultValues)};
  uint64_t saves = 0, loads = 0, refusals = 0, observed = 0, rounds = 0;
  stateCalls = &sh.stateCalls;
  std::thread audio(audioThread, p, &sh, &fail);

  std::mt19937 rng(2);
  std::uniform_real_distribution<float> any(-1.5f, 1.5f);
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  auto nextObservation = Clock::now() + std::chrono::milliseconds(100);
  auto nextRound = Clock::now() + std::chrono::milliseconds(20);
  while (Clock::now() < end) {
    if (Clock::now() >= nextRound) {
      saves += lossRound(module.factory(), c, &sh, &fail, loaded);
      ++rounds;
      nextRound = Clock::now() + std::chrono::milliseconds(20);
      continue;
    }
    if (Clock::now() >= nextObservation) {
      // Automation pauses; two blocks later none of it is in flight.
      sh.automate.store(false);
      nextHeard(&sh, sh.blocksStarted.load() + 1, &fail);
      const float cutoff = 200.0f + static_cast<float>(rng() % 19800), q = 0.5f + static_cast<float>(rng() % 95) / 10;
      const State silent = {cutoff, q, 0, 0, 0, 0}, inverted = {cutoff, q, -1, 0, 0, 0};
      State bad = inverted;
      bad[rng() % 6] = NAN;
      if (loadState(c, silent) != kResultOk) fail.report("valid state refused");
      if (nextHeard(&sh, sh.blocksStarted.load(), &fail) != kSilent)
        fail.report("loaded state (silent) not heard at the next block");
      if (loadState(c, bad) != kResultFalse) fail.report("state with NaN accepted");
      if (loadState(c, inverted, 1 + rng() % 5) != kResultFalse) fail.report("broken stream accepted");
      if (nextHeard(&sh, sh.blocksStarted.load(), &fail) != kSilent) fail.report("refused state changed what is heard");
      if (loadState(c, inverted) != kResultOk) fail.report("valid state refused");
      if (nextHeard(&sh, sh.blocksStarted.load(), &fail) != kInverted)
        fail.report("loaded state (inverted) not heard at the next block");
      loaded.insert(bitsOf(silent));
      loaded.insert(bitsOf(inverted));
      observed += 2;
      sh.automate.store(true);
      nextObservation = Clock::now() + std::chrono::milliseconds(100);
      continue;
    }
    const unsigned action = rng() % 10;
    if (action < 4) {
      State s;
      if (!saveState(c, &s)) {
        fail.report("getState failed");
        continue;
      }
      ++saves;
      if (torn(loaded, s)) {
        char what[160];
        std::snprintf(what, sizeof what, "torn state saved: %g %g %g %g %g %g", s[0], s[1], s[2], s[3], s[4], s[5]);
        fail.report(what);
      }
    } else if (action < 8) {
      State s;
      for (int k = 0; k < 6; ++k) {
        s[k] = static_cast<float>(params[k].min + (params[k].max - params[k].min) * (any(rng) + 1.5f) / 3.0f);
        if (rng() % 50 == 0) s[k] = rng() % 2 ? INFINITY : -INFINITY;
      }
      State adjusted;
      for (int k = 0; k < 6; ++k) adjusted[k] = sheet::clampToRange(k, s[k]);
      loaded.insert(bitsOf(adjusted));  // before the load: the audio thread may pick it up at once
      if (loadState(c, s) != kResultOk) fail.report("valid state refused");
      ++loads;
    } else {
      State s = sheet::defaultValues;
      const int fault = static_cast<int>(rng() % 6);
      if (fault == 0) s[rng() % 6] = NAN;
      if (loadState(c, s, fault) != kResultFalse) fail.report("invalid state accepted");
      ++refusals;
    }
  }
  sh.stop.store(true);
  audio.join();

  const uint64_t blocks = sh.blocksStarted.load();
  std::printf(
      "stress: %.0f s, %llu blocks (%llu automated), %llu saves checked, %llu loads, %llu refusals, "
      "%llu loads heard; %llu rounds checked for lost changes, %llu of them with a save beside their last block\n",
      seconds, static_cast<unsigned long long>(blocks), static_cast<unsigned long long>(sh.automatedBlocks),
      static_cast<unsigned long long>(saves), static_cast<unsigned long long>(loads),
      static_cast<unsigned long long>(refusals), static_cast<unsigned long long>(observed),
      static_cast<unsigned long long>(rounds), static_cast<unsigned long long>(sh.roundsBesideSaves));
  auto percentile = [&](double part) {
    uint64_t seen = 0;
    for (size_t us = 0; us < sh.histogram.size(); ++us)
      if ((seen += sh.histogram[us]) >= part * static_cast<double>(blocks)) return static_cast<int>(us) + 1;
    return 10001;
  };
  std::printf(
      "stress: process call mean %.2f us, 99.9%% below %d us, 99.999%% below %d us, worst %.1f us "
      "(block of %d samples, %.1f us of it on the processor); most processor time in one call %.1f us\n",
      blocks ? sh.totalMicros / static_cast<double>(blocks) : 0.0, percentile(0.999), percentile(0.99999),
      sh.worstMicros, sh.worstBlock, sh.worstCpuMicros, sh.worstCpuAny);

  std::printf("stress: %d failures\n", fail.count);
  return fail.count ? 1 : 0;
}
