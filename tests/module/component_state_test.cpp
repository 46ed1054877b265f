// Saving and loading the component's state through host streams, faults included.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "tests/module/component_host.h"

using namespace vst3;
using namespace host;

namespace {

// Checks how the component saves its six parameters as 24 bytes and loads them back, and what a
// wrong length, a NaN or a misbehaving stream does to them. Most tests create a component,
// initialize or start it, load bytes through setState and compare what getState then returns.
// Where the filter matters too, a signal is run and its output compared bit for bit with a
// Reference holding the same values, so the order of load, save and run is part of what is tested.
constexpr float inf = std::numeric_limits<float>::infinity();

// A state that differs from the defaults everywhere, to show that a refusal changed nothing.
Plain nonDefault() {
  Plain p;
  p[pCutoff] = 440.0f;
  p[pQ] = 3.0f;
  p[pInput] = -0.25f;
  p[pLowpass] = 0.75f;
  p[pBandpass] = -1.0f;
  p[pHighpass] = 0.125f;
  return p;
}

// The bytes are written out instead of built with stateBytes, so an error in that helper cannot
// hide a change of the saved layout.
TEST(ComponentState, DefaultBytes) {
  Component c;
  ASSERT_TRUE(c.ok());
  ASSERT_EQ(c.initialize(), kResultOk);
  const std::vector<unsigned char> want = {0x00, 0x00, 0x7A, 0x44, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x80, 0x3F,
                                           0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(c.state(), want);
}

// Out-of-range values, infinities included, are accepted and pulled to the nearest limit instead
// of refused: a cutoff of 100000 is saved as 20000 and a Q of 0.25 as 0.5. Comparing bytes also
// shows that -0.0 keeps its sign.
TEST(ComponentState, LoadedValuesAreClampedAndSavedBack) {
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
    std::vector<unsigned char> saved;
  };
  const Case cases[] = {
      {"out of range", floatBytes({100000.0f, 0.25f, 2.0f, -3.0f, 0.5f, 0.125f}),
       floatBytes({20000.0f, 0.5f, 1.0f, -1.0f, 0.5f, 0.125f})},
      {"infinities", floatBytes({inf, -inf, inf, -inf, 0.0f, -0.0f}),
       floatBytes({20000.0f, 0.5f, 1.0f, -1.0f, 0.0f, -0.0f})},
      {"in range", stateBytes(nonDefault()), stateBytes(nonDefault())},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Component c;
    ASSERT_TRUE(c.ok());
    ASSERT_EQ(c.initialize(), kResultOk);
    EXPECT_EQ(c.load(k.bytes), kResultOk);
    EXPECT_EQ(c.state(), k.saved) << "saved back before any process call";
  }
}

// Whatever is refused leaves the previous state in place, unread by the filter.
TEST(ComponentState, RefusedStatesChangeNothing) {
  // Two kinds of refusal: lengths other than 24, where 48 shows that two whole states in a row are
  // no better than a broken one, and states of the right length with a single NaN.
  std::vector<std::pair<std::string, std::vector<unsigned char>>> refused = {
      {"empty", {}},
      {"23 bytes",
       [] {
         auto b = stateBytes(Plain{});
         b.pop_back();
         return b;
       }()},
      {"25 bytes",
       [] {
         auto b = stateBytes(Plain{});
         b.push_back(0);
         return b;
       }()},
      {"48 bytes",
       [] {
         auto b = stateBytes(Plain{});
         auto more = stateBytes(Plain{});
         b.insert(b.end(), more.begin(), more.end());
         return b;
       }()},
  };
  for (int slot = 0; slot < 6; ++slot) {
    // Three NaN encodings in each of six slots add 18 cases. They differ in sign and payload, and
    // the last is a signaling NaN, so a check for one particular pattern would not pass.
    for (uint32_t pattern : {0x7FC00000u, 0xFFFFFFFFu, 0x7F800001u}) {
      Plain p;
      p[slot] = std::bit_cast<float>(pattern);
      refused.push_back({"NaN " + hex(p[slot]) + " in slot " + std::to_string(slot), stateBytes(p)});
    }
  }
  for (const auto& [name, bytes] : refused) {
    SCOPED_TRACE(name);
    Component c;
    c.start(48000.0);
    ASSERT_EQ(c.load(stateBytes(nonDefault())), kResultOk);
    // One Reference serves both runs below, so it carries its filter history from the first into
    // the second, as the component has to.
    Reference ref(48000.0f, nonDefault());
    const std::vector<float> in = testSignal(64);
    // This run makes the filter take up the accepted load. Without it, the load would still be
    // pending and the second comparison could not tell a restart from a continuation.
    expectSameBits(c.run(in), ref.run(in));

    EXPECT_EQ(c.load(bytes), kResultFalse);
    EXPECT_EQ(plainOf(c.state()), nonDefault());
    // Not even a restart: the filter goes on from where it was.
    expectSameBits(c.run(in), ref.run(in));
  }
}

TEST(ComponentState, NoStream) {
  Component c;
  c.start();
  EXPECT_EQ(c.comp->vtbl->getState(c.comp, nullptr), kResultFalse);
  EXPECT_EQ(c.comp->vtbl->setState(c.comp, nullptr), kResultFalse);
  EXPECT_EQ(plainOf(c.state()), Plain{});
}

// Host streams that misbehave while a state is read.
TEST(ComponentState, StreamFaultsWhileLoading) {
  struct Case {
    const char* name;
    std::function<void(MemoryStream&)> fault;
    bool accepted;
  };
  const Case cases[] = {
      {"every seek fails", [](MemoryStream& s) { s.failSeek = true; }, false},
      {"seek to the end fails", [](MemoryStream& s) { s.failSeekMode = kIBSeekEnd; }, false},
      {"seek to the start fails", [](MemoryStream& s) { s.failSeekMode = kIBSeekSet; }, false},
      {"tell fails", [](MemoryStream& s) { s.failTell = true; }, false},
      {"short read", [](MemoryStream& s) { s.readLimit = 10; }, false},
      {"read delivers nothing", [](MemoryStream& s) { s.readLimit = 0; }, false},
      {"tell claims more than there is", [](MemoryStream& s) { s.tellOverride = 30; }, false},
      {"tell claims 24 of a longer stream",
       [](MemoryStream& s) {
         // The stream now holds 25 bytes but reports 24. It is accepted, so the length check rests
         // on what tell returns and the extra byte goes unnoticed.
         s.data.push_back(0);
         s.tellOverride = 24;
       },
       true},
      {"tell claims nothing", [](MemoryStream& s) { s.tellOverride = 0; }, false},
      {"position at the end on entry", [](MemoryStream& s) { s.position = 24; }, true},
      {"position in the middle on entry", [](MemoryStream& s) { s.position = 7; }, true},
      {"read reports failure but delivers all", [](MemoryStream& s) { s.readResult = kResultFalse; }, true},
  };
  // Differs from the defaults, so the save afterwards tells an accepted load from a refused one.
  const Plain loaded = nonDefault();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Component c;
    ASSERT_TRUE(c.ok());
    ASSERT_EQ(c.initialize(), kResultOk);
    MemoryStream s(stateBytes(loaded));
    // The fault is set after the stream has its 24 valid bytes, so a refusal comes from the
    // stream's behaviour and not from the content.
    k.fault(s);
    EXPECT_EQ(c.comp->vtbl->setState(c.comp, s.stream()), k.accepted ? kResultOk : kResultFalse);
    EXPECT_EQ(plainOf(c.state()), k.accepted ? loaded : Plain{});
  }
}

// A save into a stream that takes less than the whole state fails; there is no second write.
TEST(ComponentState, PartialWrites) {
  // The limits sit around the state size: 23 is one byte short and fails, 24 just fits, and 100
  // leaves room to spare.
  for (int64_t limit : {0, 12, 23, 24, 100}) {
    SCOPED_TRACE(limit);
    Component c;
    ASSERT_TRUE(c.ok());
    ASSERT_EQ(c.initialize(), kResultOk);
    MemoryStream s;
    s.writeLimit = limit;
    EXPECT_EQ(c.comp->vtbl->getState(c.comp, s.stream()), limit >= 24 ? kResultOk : kResultFalse);
    EXPECT_EQ(s.writes, 1);
    std::vector<unsigned char> part = stateBytes(Plain{});
    // The stream keeps what it took before the limit: with a limit of 12 that is the first three
    // floats, with 100 the whole 24 bytes.
    part.resize(static_cast<size_t>(std::min<int64_t>(limit, 24)));
    EXPECT_EQ(s.data, part);
    // A failed save loses nothing: the next one writes the same state.
    EXPECT_EQ(c.state(), stateBytes(Plain{}));
  }
}

// A save writes what the last call that held the lock stored: the host's changes.
TEST(ComponentState, SaveAfterHostChanges) {
  Component c;
  c.start();
  ParamChanges changes;
  // The points carry normalized values: 1.0 becomes a plain highpass of 1 and 0.0 a plain lowpass
  // of -1. The lowpass point lies at sample 10 of 32, so the save must hold the value reached by
  // the block's end.
  changes.point(idHighpass, 0, 1.0).point(idLowpass, 10, 0.0);
  c.run(testSignal(32), &changes);
  EXPECT_EQ(plainOf(c.state()), with(with(Plain{}, pHighpass, 1.0f), pLowpass, -1.0f));
  // A load, then a save, then the load still reaches the filter.
  ASSERT_EQ(c.load(stateBytes(nonDefault())), kResultOk);
  EXPECT_EQ(plainOf(c.state()), nonDefault());
  const std::vector<float> in = testSignal(64);
  // The new Reference starts from rest while the component has already run 32 samples, so equal
  // bits mean that the load restarted the filter.
  expectSameBits(c.run(in), Reference(48000.0f, nonDefault()).run(in));
}

}  // namespace
