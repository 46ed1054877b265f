// The cases of process_bench that run call after call: the plug-in's process
// call with and without parameter changes and when not ready, the bare
// recurrence, JUCE's filter, the floor any process call must pay, and a state
// round trip; the LV2 edition's run() beside them.
#include "params/parameters.h"
#include "tests/common/fp_register.h"
#include "tools/bench/bench_setting.h"
#include "tools/bench/process_bench.h"
#include "tools/hostkit/memory_stream.h"
#include "tools/hostkit/mono_block.h"
#include "tools/hostkit/param_changes.h"
#include "tools/sheet/product_sheet.h"

using namespace vst3;

namespace {

// The least work of any process call besides filtering: set the flush mode if
// it is not set, try and release the state lock before and after the block,
// restore the mode bits if they changed.
[[gnu::always_inline]] inline uint32_t floorEnter(std::atomic<uint8_t>* lock) {
  const uint32_t kept = fpRegisterRead();
  if ((kept & kFpFlushModes) != kFpFlushModes) fpRegisterWrite(kept | kFpFlushModes);
  if (lock->exchange(1) == 0) lock->exchange(0);
  return kept;
}

[[gnu::always_inline]] inline void floorLeave(std::atomic<uint8_t>* lock, uint32_t kept) {
  if (lock->exchange(1) == 0) lock->exchange(0);
  const uint32_t now = fpRegisterRead();
  const uint32_t restored = (now & ~kFpFlushModes) | (kept & kFpFlushModes);
  if (restored != now) fpRegisterWrite(restored);
}

[[gnu::noinline]] void mandatoryFloor(std::atomic<uint8_t>* lock) {
  const uint32_t kept = floorEnter(lock);
  // (the block)
  floorLeave(lock, kept);
}

}  // namespace

[[gnu::noinline]] void mandatoryFloorBlock(std::atomic<uint8_t>* lock, LimitState* filter, const float* in, float* out,
                                           int32_t count) {
  const uint32_t kept = floorEnter(lock);
  limitBlock(filter, in, out, count);
  floorLeave(lock, kept);
}

namespace {

// Called through a pointer, as the host calls process through a table.
void (*volatile floorCall)(std::atomic<uint8_t>*) = mandatoryFloor;

// Runs the body with the host thread's flush mode (FTZ and DAZ on x86-64) set,
// as many hosts run their audio threads, or clear, and puts the register back after.
template <class Body>
void withHostFlush(bool set, Body body) {
  const uint32_t saved = fpRegisterRead();
  fpRegisterWrite(set ? (saved | kFpFlushModes) : (saved & ~kFpFlushModes));
  body();
  fpRegisterWrite(saved);
}

// Normalized values that differ from one block to the next, so that every
// block carries a real change (a value equal to the last one is ignored).
double changingValue(uint32_t block, int param) {
  return 0.3 + 0.4 * static_cast<double>((block * 7u + static_cast<uint32_t>(param) * 131u) % 1024u) / 1024.0;
}

// Process calls on one instance over the same block, back to back.
[[gnu::always_inline]] inline void repeatBlock(benchmark::State& st, HostedComponent& instance, MonoBlock& block) {
  for (auto _ : st) {
    instance.process(block.data);
    benchmark::ClobberMemory();
  }
}

}  // namespace

void caseFloor(benchmark::State& st, bool hostFlush) {
  withHostFlush(hostFlush, [&] {
    for (auto _ : st) floorCall(&bench->floorLock);
  });
}

void casePlugin(benchmark::State& st, int32_t count, bool hostFlush) {
  ParamChanges none;
  MonoBlock block(bench->input.data(), bench->output.data(), count, none.changes());
  withHostFlush(hostFlush, [&] { repeatBlock(st, bench->plain, block); });
}

// A Cutoff point at offset 0 in every block whose value stays the same
// (normalized 0: 20 Hz, exactly a float): mapped and compared every block, but
// the engine is not marked changed, so this is the host queue and the mapping
// without the coefficient computation.
void caseCutoffSame(benchmark::State& st, int32_t count) {
  ParamChanges changes;
  changes.point(sheet::idCutoff, 0, 0.0);
  MonoBlock block(bench->input.data(), bench->output.data(), count, changes.changes());
  repeatBlock(st, bench->changing, block);
}

void caseChanges(benchmark::State& st, int32_t count, int params) {
  ParamChanges changes;
  for (int p = 0; p < params; ++p) changes.point(sheet::params[p].id, 0, changingValue(0, p));
  MonoBlock block(bench->input.data(), bench->output.data(), count, changes.changes());
  static uint32_t blockIndex = 0;
  for (auto _ : st) {
    ++blockIndex;
    for (int p = 0; p < params; ++p)
      changes.queues[static_cast<size_t>(p)].points[0].second = changingValue(blockIndex, p);
    bench->changing.process(block.data);
    benchmark::ClobberMemory();
  }
}

void caseSilence(benchmark::State& st, int32_t count) {
  ParamChanges none;
  MonoBlock block(bench->input.data(), bench->output.data(), count, none.changes());
  repeatBlock(st, bench->silent, block);
}

void caseLimit(benchmark::State& st, int32_t count) {
  LimitState ls = benchLimit(bench->coefficients);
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

// run() over the same block with the controls unchanged, as a host calls it
// between control edits.
void caseLv2(benchmark::State& st, int32_t count) {
  lv2InstanceConnectAudio(bench->lv2, bench->input.data(), bench->output.data());
  for (auto _ : st) {
    lv2InstanceRun(bench->lv2, static_cast<uint32_t>(count));
    benchmark::ClobberMemory();
  }
}

// run() with a new Cutoff before every call: the plain images of the
// normalized values the VST 3 case sends, so that both recompute the same way.
void caseLv2Cutoff(benchmark::State& st, int32_t count) {
  float cutoffs[64];
  for (uint32_t i = 0; i < 64; ++i)
    cutoffs[i] = static_cast<float>(parameterMap(parameterInData[0], changingValue(i, 0)));
  lv2InstanceConnectAudio(bench->lv2Changing, bench->input.data(), bench->output.data());
  float* cutoff = lv2InstanceControl(bench->lv2Changing, 0);
  uint32_t blockIndex = 0;
  for (auto _ : st) {
    *cutoff = cutoffs[++blockIndex % 64];
    lv2InstanceRun(bench->lv2Changing, static_cast<uint32_t>(count));
    benchmark::ClobberMemory();
  }
}

void caseStateRoundTrip(benchmark::State& st) {
  MemoryStream stream;
  IComponent* c = bench->state.component();
  for (auto _ : st) {
    stream.position = 0;
    stream.data.clear();
    c->vtbl->getState(c, stream.stream());
    c->vtbl->setState(c, stream.stream());
  }
}
