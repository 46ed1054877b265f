// The hand-over between the audio thread and a save or load: every path on
// which the audio thread finds stateLock taken, on one thread and in a fixed
// order. The test takes the lock itself through the component's own lock
// functions and stands for the other thread's save or load while it holds it.
//
// A save or load touches only paramValuesShared, synced, stateLoaded and
// stateStream under the lock; a process call that misses the lock touches only
// paramValues and the engine. So "take the lock, run the audio calls, release
// it, save" leaves exactly what a save whose lock spanned those calls leaves.
// One op also runs the real save or load in the middle of a process call,
// between its missed attempt and the reading of its changes.
//
// What the filter hears is checked bit for bit against the host tests'
// reference section, and every save against the plain values it must hold.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "filter_reference.h"
#include "processor/lock.h"
#include "processor/plugin.h"
#include "tools/hostkit/memory_stream.h"
#include "tools/hostkit/mono_block.h"
#include "tools/hostkit/param_changes.h"

using namespace vst3;

namespace {

// The reference settings, by name in the table below.
enum Set { kNone, P, L, H };

const ref::Setting& setting(Set s) {
  static const ref::Setting passthrough = ref::passthrough48k(), lowpass = ref::lowpass48k(),
                            highpass = ref::highpass48k();
  return s == L ? lowpass : s == H ? highpass : passthrough;
}

const char* name(Set s) { return s == P ? "passthrough" : s == L ? "lowpass" : s == H ? "highpass" : "none"; }

constexpr unsigned kAll = 0x3F;
constexpr int32 kLate = 16;  // offset of a queue's last point inside the block
constexpr int32 kBlockLength = 48;

enum Op {
  kTake,        // the other thread takes stateLock
  kDrop,        // and releases it
  kSave,        // getState: must succeed and write `want`
  kShortSave,   // getState into a stream that takes 12 bytes: must fail
  kLoad,        // setState with the plain values of `send`
  kProcess,     // one process call: `send` at offset 0, `late` at kLate; hears `want`
  kBefore,      // processParams before a block only, with `send` at offset 0
  kAfter,       // processParams after a block only, with `late` at kLate
  kSaveInside,  // one process call with the lock taken; in its first call, after the
                // missed attempt, the lock is released and a real save writes `inside`
  kLoadInside,  // the same with a real load of `inside`
};

struct Step {
  Op op;
  Set send = kNone;      // changes at offset 0, or the state loaded
  Set late = kNone;      // changes at kLate
  Set want = kNone;      // what the block sounds like, or what the save holds
  bool fresh = false;    // the block starts the filter from rest (a change reached it)
  unsigned mask = kAll;  // which parameters `send` carries
  Set inside = kNone;    // kSaveInside: what the save inside the block holds; kLoadInside: the state it loads
};

struct Case {
  const char* name;
  std::vector<Step> steps;
};

Step take() { return {kTake}; }
Step drop() { return {kDrop}; }
Step save(Set want) { return {kSave, kNone, kNone, want}; }
Step load(Set s) { return {kLoad, s}; }
Step block(Set send, Set want, bool fresh, Set late = kNone, unsigned mask = kAll) {
  return {kProcess, send, late, want, fresh, mask};
}
Step quiet(Set want, bool fresh) { return block(kNone, want, fresh); }

const Case cases[] = {
    {"a change during a save is heard at the next block and saved next",
     {take(), block(L, P, false), drop(), save(P), quiet(L, true), save(L)}},
    {"a save that ends inside the block: the call after the block passes the change on",
     {{kSaveInside, L, kNone, P, false, kAll, P}, quiet(L, true), save(L)}},
    {"the call before the block misses, the call after it holds the lock",
     {take(), {kBefore, L}, drop(), save(P), {kAfter}, quiet(L, true), save(L)}},
    {"a late point during a save", {{kBefore}, take(), {kAfter, kNone, H}, drop(), save(P), quiet(H, true), save(H)}},
    {"a change, then two saves before the audio thread holds the lock",
     {take(), block(L, P, false), drop(), save(P), save(P), quiet(L, true), save(L)}},
    {"a change, then a second save that the audio thread misses too",
     {take(), block(L, P, false), drop(), save(P), take(), quiet(P, false), drop(), save(P), quiet(L, true), save(L)}},
    {"two changes during one save: the later one stands",
     {take(), block(L, P, false), block(H, P, false), drop(), save(P), quiet(H, true), save(H)}},
    {"a change and its undo during one save: nothing to pass on, the filter goes on",
     {take(), block(L, P, false), block(P, P, false), drop(), save(P), quiet(P, false), save(P)}},
    {"a save whose write fails still passes the change on",
     {take(), block(L, P, false), drop(), {kShortSave}, quiet(L, true), save(L)}},
    {"a change during a load: the loaded state wins",
     {take(), block(L, P, false), drop(), load(H), quiet(H, true), save(H)}},
    {"a load that ends inside the block: the loaded state wins over the block's change",
     {{kLoadInside, L, kNone, P, false, kAll, H}, quiet(H, true), save(H)}},
    {"a load, then the next block's points on top of it",
     // Input and Bandpass are not sent: their 0 comes from the loaded lowpass.
     {load(L), block(H, H, true, kNone, 0x2B), save(H)}},
    {"a load, then a save before any block: both see the loaded state, the filter takes it",
     {load(H), save(H), quiet(H, true), save(H)}},
    {"a load, then a change during a save before it was taken up: the loaded state wins",
     {load(H), take(), block(L, P, false), drop(), save(H), quiet(H, true), save(H)}},
    {"a load taken up, then a change during a save: the change is passed on",
     {load(H), quiet(H, true), take(), block(L, H, false), drop(), save(H), quiet(L, true), save(L)}},
    {"a change to four of the six during a save: those four are passed on, the other two stay",
     {load(L), quiet(L, true), take(), block(H, L, false, kNone, 0x2B), drop(), save(L), quiet(H, true), save(H)}},
    {"two loads, the second while the audio thread misses: the last one wins",
     {load(L), take(), quiet(P, false), drop(), load(H), quiet(H, true), save(H)}},
    {"after the hand-over the same values again change nothing",
     // The four coefficients only: Cutoff's and Q's plain values here are not
     // exact floats, so sending them again counts as a change each time.
     {take(), block(L, P, false), drop(), save(P), quiet(L, true), block(L, L, false, kNone, 0x3C), save(L)}},
    {"a late point during a save, then an early one after it: both reach the filter in turn",
     {take(), block(kNone, P, false, H), drop(), save(P), quiet(H, true), block(L, L, true), save(L)}},
};

// A component built from the processor's own objects, started at 48000 Hz.
struct Unit {
  IComponent* comp = nullptr;
  IAudioProcessor* proc = nullptr;
  plugin* p = nullptr;

  Unit() {
    void* obj = nullptr;
    if (pluginCreate(reinterpret_cast<const char*>(iidIComponent.bytes), &obj) != kResultOk) return;
    comp = static_cast<IComponent*>(obj);
    p = pluginOf(comp);
    proc = reinterpret_cast<IAudioProcessor*>(&p->vtblIAudioProcessor);
  }
  ~Unit() {
    if (comp) {
      comp->vtbl->setActive(comp, 0);
      comp->vtbl->base.terminate(comp);
      comp->vtbl->unknown.release(comp);
    }
  }
  Unit(const Unit&) = delete;
  Unit& operator=(const Unit&) = delete;

  void start() {
    ASSERT_NE(comp, nullptr);
    ASSERT_EQ(comp->vtbl->base.initialize(comp, nullptr), kResultOk);
    ProcessSetup setup{kRealtime, kSample32, 4096, 48000.0};
    ASSERT_EQ(proc->vtbl->setupProcessing(proc, &setup), kResultOk);
    ASSERT_EQ(comp->vtbl->activateBus(comp, kAudio, kInput, 0, 1), kResultOk);
    ASSERT_EQ(comp->vtbl->activateBus(comp, kAudio, kOutput, 0, 1), kResultOk);
    ASSERT_EQ(comp->vtbl->setActive(comp, 1), kResultOk);
  }

  std::vector<float> saved(tresult want = kResultOk, int64_t limit = -1) {
    MemoryStream s;
    s.writeLimit = limit;
    EXPECT_EQ(comp->vtbl->getState(comp, s.stream()), want);
    if (s.data.size() != 24) return {};
    std::vector<float> v(6);
    floatsFromBytes(s.data.data(), v.data(), v.size());
    return v;
  }
  tresult load(Set s) {
    MemoryStream stream(floatBytes(setting(s).plain, 6));
    return comp->vtbl->setState(comp, stream.stream());
  }
};

void fill(ParamChanges& c, Set send, int32 offset, unsigned mask) {
  if (send == kNone) return;
  for (int k = 0; k < 6; ++k)
    if (mask & (1u << k)) c.point(ref::paramIds[k], offset, setting(send).normalized[k]);
}

std::string bitsText(const std::vector<float>& v) {
  std::string t;
  for (float x : v) {
    char word[12];
    std::snprintf(word, sizeof word, " %08X", static_cast<unsigned>(ref::floatToBits(x)));
    t += word;
  }
  return t;
}

std::vector<float> plainOf(Set s) { return std::vector<float>(setting(s).plain, setting(s).plain + 6); }

void expectSaved(const std::vector<float>& got, Set want) {
  EXPECT_EQ(bitsText(got), bitsText(plainOf(want))) << "the save should hold the " << name(want) << " values";
}

TEST(Handover, WhenTheAudioThreadMissesTheLock) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Unit u;
    u.start();
    if (HasFatalFailure()) return;
    // The filter as the test expects it to run: restarted at each fresh block.
    auto heard = std::make_unique<ref::Section>(setting(P).coeffs);
    Set heardSet = P;
    uint32_t seed = 1;
    int at = 0;
    for (const Step& s : c.steps) {
      SCOPED_TRACE("step " + std::to_string(at++));
      ParamChanges changes;
      fill(changes, s.send, 0, s.mask);
      fill(changes, s.late, kLate, kAll);
      switch (s.op) {
        case kTake: stateLockTake(u.p->stateLock); break;
        case kDrop: stateLockRelease(u.p->stateLock); break;
        case kSave: expectSaved(u.saved(), s.want); break;
        case kShortSave: u.saved(kResultFalse, 12); break;
        case kLoad: EXPECT_EQ(u.load(s.send), kResultOk); break;
        case kBefore:
        case kAfter: {
          MonoBlock data(nullptr, nullptr, kBlockLength, changes.changes());
          processParams(u.p, &data.data, s.op == kBefore);
          break;
        }
        case kProcess:
        case kSaveInside:
        case kLoadInside: {
          std::vector<float> savedInside;
          int calls = 0;
          if (s.op != kProcess) {
            stateLockTake(u.p->stateLock);
            // Runs in each getParameterCount; the first comes after the missed attempt.
            changes.onCount = [&] {
              if (calls++) return;
              stateLockRelease(u.p->stateLock);
              if (s.op == kSaveInside)
                savedInside = u.saved();
              else
                EXPECT_EQ(u.load(s.inside), kResultOk);
            };
          }
          std::vector<float> in = ref::testSignal(kBlockLength, seed++), out(kBlockLength, 7.0f);
          MonoBlock data(in.data(), out.data(), kBlockLength, changes.changes());
          EXPECT_EQ(u.proc->vtbl->process(u.proc, &data.data), kResultOk);
          if (s.op != kProcess) {
            ASSERT_EQ(calls, 2) << "the changes were not read in both calls";
          }
          if (s.op == kSaveInside) expectSaved(savedInside, s.inside);

          if (s.fresh) {
            heard = std::make_unique<ref::Section>(setting(s.want).coeffs);
            heardSet = s.want;
          }
          ASSERT_EQ(heardSet, s.want) << "the table expects a setting the filter was not restarted with";
          std::vector<float> want(kBlockLength);
          heard->run(in.data(), want.data(), want.size());
          EXPECT_EQ(bitsText(out), bitsText(want))
              << "the block should sound like " << name(s.want) << (s.fresh ? " from rest" : " going on");
          break;
        }
      }
    }
    EXPECT_EQ(u.p->stateLock, 0) << "the case left the lock taken";
  }
}

// A save or a load that finds the lock taken waits for it: it neither goes on
// without it nor gives up, and once it has the lock it does its whole work.
TEST(Handover, SaveAndLoadWaitForTheLock) {
  for (const bool isSave : {true, false}) {
    SCOPED_TRACE(isSave ? "save" : "load");
    Unit u;
    u.start();
    if (HasFatalFailure()) return;
    stateLockTake(u.p->stateLock);
    std::atomic<bool> done{false};
    std::vector<float> got;
    tresult loaded = kResultFalse;
    std::thread other([&] {
      if (isSave)
        got = u.saved();
      else
        loaded = u.load(H);
      done = true;
    });
    // With the lock taken it cannot finish, however long it is given.
    for (int i = 0; i < 100 && !done.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(done.load()) << "finished while the lock was taken";
    stateLockRelease(u.p->stateLock);
    other.join();
    EXPECT_EQ(u.p->stateLock, 0);
    if (isSave) {
      expectSaved(got, P);
    } else {
      EXPECT_EQ(loaded, kResultOk);
      expectSaved(u.saved(), H);
    }
  }
}

}  // namespace
