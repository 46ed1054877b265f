// Saving and loading while audio runs: the audio thread sets whole parameter
// sets through the host's changes, another thread loads and saves whole sets.
// Every save must be one whole set, and the audio thread must go on without
// the lock when the other thread holds it.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <optional>
#include <thread>

#include "tests/module/component_host.h"

using namespace vst3;
using namespace host;

namespace {

constexpr int kAudioSets = 1000;   // sets the audio thread cycles through
constexpr int kLoadedSets = 3000;  // sets the other thread loads

// Audio set k (1 to kAudioSets): cutoff 20 and five values on the grid of
// 1/2048, all exact floats, each a different function of k.
Plain audioSet(int k) {
  Plain p;
  p[pCutoff] = 20.0f;
  p[pQ] = static_cast<float>(0.5 + 19.0 * k / 2048.0);
  p[pInput] = static_cast<float>(k / 512.0 - 1.0);
  p[pLowpass] = static_cast<float>(1.0 - k / 512.0);
  p[pBandpass] = static_cast<float>(k / 1024.0 - 0.5);
  p[pHighpass] = static_cast<float>(0.5 - k / 1024.0);
  return p;
}

void audioChanges(ParamChanges& c, int k) {
  c.clear();
  c.point(idCutoff, 0, 0.0)
      .point(idQ, 0, k / 1024.0)
      .point(idInput, 0, k / 1024.0)
      .point(idLowpass, 0, 1.0 - k / 1024.0)
      .point(idBandpass, 0, k / 2048.0 + 0.25)
      .point(idHighpass, 0, 0.75 - k / 2048.0);
}

// Loaded set j: cutoff 100 + j and values off the audio sets' grid, so that
// no mix of two sets is itself a set.
Plain loadedSet(int j) {
  const double odd = 2.0 * j + 1.0;
  Plain p;
  p[pCutoff] = static_cast<float>(100 + j);
  p[pQ] = static_cast<float>(1.0 + odd / 8192.0);
  p[pInput] = static_cast<float>(odd / 4096.0 - 0.5);
  p[pLowpass] = static_cast<float>(0.5 - odd / 4096.0);
  p[pBandpass] = static_cast<float>(odd / 8192.0 - 0.25);
  p[pHighpass] = static_cast<float>(0.25 - odd / 8192.0);
  return p;
}

bool isWholeSet(const Plain& p) {
  if (p == Plain{}) return true;
  const double k = (static_cast<double>(p[pInput]) + 1.0) * 512.0;
  if (k == std::floor(k) && k >= 1 && k <= kAudioSets && p == audioSet(static_cast<int>(k))) return true;
  const double j = static_cast<double>(p[pCutoff]) - 100.0;
  return j == std::floor(j) && j >= 0 && j < kLoadedSets && p == loadedSet(static_cast<int>(j));
}

TEST(ComponentThreads, SavesAreWholeSetsAndAudioNeverWaits) {
  Component c;
  c.start(48000.0);

  // The first output sample of a block whose changes reached the filter
  // before it: the filter restarts from rest, so it is b0 of the new set.
  std::vector<uint32_t> heardFirst(kAudioSets + 1);
  std::vector<float> in(32, 0.0f);
  in[0] = 1.0f;
  for (int k = 1; k <= kAudioSets; ++k) heardFirst[k] = bits(Reference(48000.0f, audioSet(k)).run(in)[0]);

  std::atomic<bool> stateDone{false};
  std::atomic<long> audioCalls{0};
  std::atomic<long> lockedOut{0};  // blocks that ran while the other thread held the lock

  long stateOps = 0, loadFailures = 0, saveFailures = 0, torn = 0;
  std::optional<Plain> firstTorn;
  std::thread state([&] {
    // Thousands of operations, kept up while audio runs and until the audio
    // thread has shown at least once that it went on without the lock.
    const long minimum = 4000, cap = 4000000;
    for (long op = 0; op < cap; ++op) {
      if (op >= minimum && audioCalls.load() >= minimum && lockedOut.load() > 0) break;
      stateOps++;
      if (op % 2 == 0) {
        if (c.load(stateBytes(loadedSet(static_cast<int>((op / 2) % kLoadedSets)))) != kResultOk) loadFailures++;
      } else {
        MemoryStream s;
        if (c.comp->vtbl->getState(c.comp, s.stream()) != kResultOk || s.data.size() != 24) {
          saveFailures++;
          continue;
        }
        const Plain saved = plainOf(s.data);
        if (!isWholeSet(saved)) {
          if (!torn) firstTorn = saved;
          torn++;
        }
      }
    }
    stateDone = true;
  });

  ParamChanges changes;
  std::vector<float> out;
  int k = 1;
  for (; !stateDone.load(); k = k % kAudioSets + 1) {
    audioChanges(changes, k);
    out = c.run(in, &changes);
    if (bits(out[0]) != heardFirst[k]) lockedOut++;
    audioCalls++;
  }
  state.join();

  EXPECT_EQ(loadFailures, 0);
  EXPECT_EQ(saveFailures, 0);
  EXPECT_EQ(torn, 0) << "first torn save: " << (firstTorn ? text(*firstTorn) : "");
  EXPECT_GT(lockedOut.load(), 0) << "no block ran while the lock was held, in " << audioCalls.load() << " blocks and "
                                 << stateOps << " state operations";
  std::printf("%ld blocks, %ld of them with the lock held elsewhere; %ld state operations\n", audioCalls.load(),
              lockedOut.load(), stateOps);

  // Alone again, the audio thread's next set reaches the filter and the state.
  audioChanges(changes, k);
  EXPECT_EQ(bits(c.run(in, &changes)[0]), heardFirst[k]);
  EXPECT_EQ(plainOf(c.state()), audioSet(k));
}

// Two threads saving at once, as a host may do for an autosave beside a user's
// save: both serialize on the lock and nothing else of the record is shared.
TEST(ComponentThreads, TwoSavesAtOnce) {
  Component c;
  c.start(48000.0);
  const std::vector<unsigned char> defaults = c.state();
  std::atomic<int> failures{0};
  auto saver = [&] {
    for (int i = 0; i < 2000; ++i) {
      MemoryStream s;
      if (c.comp->vtbl->getState(c.comp, s.stream()) != kResultOk || s.data != defaults) failures++;
    }
  };
  std::thread first(saver);
  std::thread second(saver);
  first.join();
  second.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
