// Host parameter changes in the process call: which point of a queue is used
// when, and what a skipped point leaves alone.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/module/component_host.h"

using namespace vst3;
using namespace host;

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr ParamID idUnknown = 0x12345;

// The input coefficient's normalized values and their plain images.
constexpr double xZero = 0.5, xHalf = 0.75, xMinusHalf = 0.25;

struct QueueScenario {
  const char* name;
  void (*build)(ParamChanges& changes);
  float heard;             // input coefficient the block is filtered with
  float saved;             // input coefficient after the block, heard from the next block on
  bool noChanges = false;  // the process call carries no change list at all
};

const QueueScenario scenarios[] = {
    {"one point at offset 0", [](ParamChanges& c) { c.point(idInput, 0, xZero); }, 0.0f, 0.0f},
    {"points at 0, 64 and 128",
     [](ParamChanges& c) { c.point(idInput, 0, xZero).point(idInput, 64, xHalf).point(idInput, 128, xMinusHalf); },
     0.0f, -0.5f},
    {"one point at offset 50", [](ParamChanges& c) { c.point(idInput, 50, xZero); }, 1.0f, 0.0f},
    {"points at negative offsets", [](ParamChanges& c) { c.point(idInput, -10, xZero).point(idInput, -1, xHalf); },
     1.0f, 1.0f},
    {"last point beyond the block", [](ParamChanges& c) { c.point(idInput, 0, xHalf).point(idInput, 100000, xZero); },
     0.5f, 0.0f},
    {"unknown ID", [](ParamChanges& c) { c.point(idUnknown, 0, xZero); }, 1.0f, 1.0f},
    {"unknown ID before a known one", [](ParamChanges& c) { c.point(idUnknown, 0, xZero).point(idInput, 0, xHalf); },
     0.5f, 0.5f},
    {"NaN at offset 0", [](ParamChanges& c) { c.point(idInput, 0, nan); }, 1.0f, 1.0f},
    {"NaN as the last point", [](ParamChanges& c) { c.point(idInput, 0, xHalf).point(idInput, 90, nan); }, 0.5f, 0.5f},
    {"NaN next to a good queue", [](ParamChanges& c) { c.point(idQ, 0, nan).point(idInput, 0, xHalf); }, 0.5f, 0.5f},
    {"point that cannot be read",
     [](ParamChanges& c) {
       ParamQueue& q = c.queue(idInput);
       q.points = {{0, xZero}};
       q.failPoint = 0;
     },
     1.0f, 1.0f},
    {"queue without points", [](ParamChanges& c) { c.queue(idInput); }, 1.0f, 1.0f},
    {"index without a queue",
     [](ParamChanges& c) {
       c.queue(idInput).points = {{0, xZero}};
       c.queue(idInput).points = {{0, xHalf}};
       c.nullAt = {0};
     },
     0.5f, 0.5f},
    {"two queues for one ID: the later wins",
     [](ParamChanges& c) {
       c.queue(idInput).points = {{0, xZero}, {20, xZero}};
       c.queue(idInput).points = {{0, xMinusHalf}, {30, xHalf}};
     },
     -0.5f, 0.5f},
    {"count of 0", [](ParamChanges& c) { c.point(idInput, 0, xZero).countOverride = 0; }, 1.0f, 1.0f},
    {"no change list", [](ParamChanges&) {}, 1.0f, 1.0f, true},
    {"value above the range is clamped", [](ParamChanges& c) { c.point(idInput, 0, 7.5); }, 1.0f, 1.0f},
    {"value below the range is clamped", [](ParamChanges& c) { c.point(idInput, 0, -0.5); }, -1.0f, -1.0f},
};

TEST(ComponentParams, QueuePointRules) {
  for (const QueueScenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    Component c;
    c.start(48000.0);
    Reference ref(48000.0f);
    ParamChanges changes;
    s.build(changes);

    ref.set(pInput, s.heard);
    const std::vector<float> in = testSignal(256);
    expectSameBits(c.run(in, s.noChanges ? nullptr : &changes), ref.run(in));
    EXPECT_EQ(plainOf(c.state()), with(Plain{}, pInput, s.saved)) << text(plainOf(c.state()));

    // The next block, without changes, hears what was left standing; a value
    // that moved after the block restarts the filter, an unmoved one does not.
    if (s.saved != s.heard) ref.set(pInput, s.saved);
    expectSameBits(c.run(in), ref.run(in));
  }
}

// An unchanged value is not a change: the filter keeps its memory. A value
// whose plain form is not a float compares as a change every time.
TEST(ComponentParams, OnlyAMovedValueRestartsTheFilter) {
  struct Case {
    const char* name;
    ParamID id;
    double normalized;
    bool restarts;
  };
  const Case cases[] = {
      {"Q 5.25, exactly a float", idQ, 0.5, false},
      {"cutoff 632.455..., not a float", idCutoff, 0.5, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Component c;
    c.start(48000.0);
    ParamChanges changes;
    changes.point(k.id, 0, k.normalized);
    std::vector<float> in(64, 0.0f);
    in[0] = 1.0f;
    c.run(in, &changes);
    const std::vector<float> ringing = c.run(std::vector<float>(64, 0.0f), &changes);
    EXPECT_EQ(allZero(ringing), k.restarts);
  }
}

// A loaded state reaches the filter before the next block, and that block's
// points at offset 0 land on top of it.
TEST(ComponentParams, LoadedStateThenTheBlocksChanges) {
  Component c;
  c.start(48000.0);
  Plain loaded;
  loaded[pCutoff] = 3000.0f;
  loaded[pQ] = 2.0f;
  loaded[pBandpass] = 0.25f;
  ASSERT_EQ(c.load(stateBytes(loaded)), kResultOk);

  ParamChanges changes;
  changes.point(idQ, 0, 0.5);  // 5.25
  Plain heard = with(loaded, pQ, 5.25f);
  const std::vector<float> in = testSignal(128);
  expectSameBits(c.run(in, &changes), Reference(48000.0f, heard).run(in));
  EXPECT_EQ(plainOf(c.state()), heard);
}

}  // namespace
