// The component as an object: creation, faces and counts, initialization,
// buses and capabilities, all through the module's factory and tables.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/module/component_host.h"

using namespace vst3;
using namespace host;

namespace {

// A recognizable non-null value that is compared but never dereferenced. It tells apart a call
// that leaves the host's pointer alone from one that sets it to null.
void* const untouched = reinterpret_cast<void*>(0x5A5A);
// Serves both as an interface ID that every face must refuse and as a class ID that the factory
// does not know.
const Uid iidUnknownToAll = uidFromWords(0x01234567, 0x89ABCDEF, 0x01234567, 0x89ABCDEF);

// Creates through the factory's own table, so the tests see the raw result and exactly what was
// done to obj. Without a factory it returns kInternalError, which matches none of the expected
// results, so the test fails instead of calling through null.
tresult create(const Uid& cid, const Uid& iid, void** obj) {
  IPluginFactory* f = testFactory();
  if (!f) return kInternalError;
  return f->vtbl->createInstance(f, uidChars(cid), uidChars(iid), obj);
}

// Every face starts with its table; release through whichever face is at hand.
uint32 releaseFace(void* face) {
  auto* unknown = static_cast<FUnknown*>(face);
  return unknown->vtbl->unknown.release(unknown);
}
uint32 addRefFace(void* face) {
  auto* unknown = static_cast<FUnknown*>(face);
  return unknown->vtbl->unknown.addRef(unknown);
}
tresult queryFace(void* face, const Uid& iid, void** obj) {
  auto* unknown = static_cast<FUnknown*>(face);
  return unknown->vtbl->unknown.queryInterface(unknown, uidChars(iid), obj);
}

// Which face an interface is answered with: its distance in pointers from the
// record's start, or -1 for a refused interface.
struct FaceCase {
  const char* name;
  const Uid* iid;
  // Also the index into the faces array in QueryGivesTheSameAnswersOnEveryFace, so the numbers
  // here must follow the order of the tables in the record.
  int face;
};

// FUnknown, IPluginBase and IComponent share face 0 because each extends the one before it, so one
// table serves all three. The other two accepted interfaces have tables of their own, one and two
// pointers further on.
const FaceCase faceCases[] = {
    {"FUnknown", &iidFUnknown, 0},
    {"IPluginBase", &iidIPluginBase, 0},
    {"IComponent", &iidIComponent, 0},
    {"IAudioProcessor", &iidIAudioProcessor, 1},
    {"IProcessContextRequirements", &iidIProcessContextRequirements, 2},
    {"IEditController", &iidIEditController, -1},
    {"IMidiMapping", &iidIMidiMapping, -1},
    {"IBStream", &iidIBStream, -1},
    {"IPluginFactory", &iidIPluginFactory, -1},
    {"unknown", &iidUnknownToAll, -1},
};

TEST(ComponentObject, CreationByEveryInterface) {
  for (const FaceCase& c : faceCases) {
    SCOPED_TRACE(c.name);
    void* obj = untouched;
    const tresult r = create(componentCid, *c.iid, &obj);
    if (c.face < 0) {
      EXPECT_EQ(r, kNoInterface);
      EXPECT_EQ(obj, untouched) << "a refused interface leaves obj as the host had it";
      continue;
    }
    // This has to be an ASSERT: after a failed creation obj may still hold the marker value, and
    // the query below would call through it.
    ASSERT_EQ(r, kResultOk);
    // The record's address, found through FUnknown; the face is that many pointers on.
    void* record = nullptr;
    ASSERT_EQ(queryFace(obj, iidFUnknown, &record), kResultOk);
    // The distance is counted in bytes, hence the char pointers. With 8-byte pointers,
    // IProcessContextRequirements at face 2 must lie 16 bytes past the record.
    EXPECT_EQ(static_cast<char*>(obj), static_cast<char*>(record) + c.face * sizeof(void*));
    // Count 1 from creation, 2 after the query: two releases free it (ASan sees a leak or a double free).
    EXPECT_EQ(releaseFace(record), 1u);
    EXPECT_EQ(releaseFace(obj), 0u);
  }
}

// The result is the same kNoInterface as for a known class with a refused interface. What differs
// is obj, which is set to null here and left alone there.
TEST(ComponentObject, UnknownClassClearsObj) {
  void* obj = untouched;
  EXPECT_EQ(create(iidUnknownToAll, iidIComponent, &obj), kNoInterface);
  EXPECT_EQ(obj, nullptr);
}

TEST(ComponentObject, QueryGivesTheSameAnswersOnEveryFace) {
  void* component = nullptr;
  // Creation asks for a face other than the first, so the record's start has to come from a query
  // and the starting pointer is not simply reused.
  ASSERT_EQ(create(componentCid, iidIAudioProcessor, &component), kResultOk);
  void* record = nullptr;
  ASSERT_EQ(queryFace(component, iidIComponent, &record), kResultOk);  // count 2
  // The second and third faces are computed from the layout, not asked for. The queries below then
  // confirm the addresses, since each accepted one must return exactly the entry that faceCases
  // names.
  void* faces[3] = {record, static_cast<char*>(record) + sizeof(void*), static_cast<char*>(record) + 2 * sizeof(void*)};
  uint32 count = 2;
  for (int asked = 0; asked < 3; ++asked) {
    for (const FaceCase& c : faceCases) {
      SCOPED_TRACE(std::string(c.name) + " through face " + std::to_string(asked));
      void* obj = untouched;
      const tresult r = queryFace(faces[asked], *c.iid, &obj);
      if (c.face < 0) {
        EXPECT_EQ(r, kNoInterface);
        // A refused queryInterface clears obj, unlike a refused createInstance, which leaves it as
        // it was.
        EXPECT_EQ(obj, nullptr);
      } else {
        EXPECT_EQ(r, kResultOk);
        EXPECT_EQ(obj, faces[c.face]);
        // Accepted queries keep their reference until the end of the test. Five of the ten
        // interfaces are accepted in each pass, so the count goes from 2 to 7, 12 and finally 17.
        ++count;
      }
      // The count is shared by all faces: an addRef anywhere reports it.
      EXPECT_EQ(addRefFace(faces[(asked + 1) % 3]), count + 1);
      // The query, the addRef and the release go through three different faces. For asked 0 they
      // are faces 0, 1 and 2, so a separate count kept by one face would show up at once.
      EXPECT_EQ(releaseFace(faces[(asked + 2) % 3]), count);
    }
  }
  // Bring the count back down through every face in turn.
  for (uint32 i = 0; count > 0; ++i) EXPECT_EQ(releaseFace(faces[i % 3]), --count);
}

TEST(ComponentObject, QueryRefusesMissingArguments) {
  Component c;
  ASSERT_TRUE(c.ok());
  void* obj = untouched;
  // A missing interface ID leaves obj alone, while an unknown one clears it.
  EXPECT_EQ(c.comp->vtbl->unknown.queryInterface(c.comp, nullptr, &obj), kInvalidArgument);
  EXPECT_EQ(obj, untouched);
  EXPECT_EQ(c.comp->vtbl->unknown.queryInterface(c.comp, uidChars(iidIComponent), nullptr), kInvalidArgument);
  // Neither call took a reference: the count is still the two the host holds.
  EXPECT_EQ(c.comp->vtbl->unknown.addRef(c.comp), 3u);
  EXPECT_EQ(c.comp->vtbl->unknown.release(c.comp), 2u);
}

// Each object keeps its own count: freeing b while a stands at 2 must leave a's count as it was.
TEST(ComponentObject, TwoCreationsAreIndependent) {
  void* a = nullptr;
  void* b = nullptr;
  ASSERT_EQ(create(componentCid, iidIComponent, &a), kResultOk);
  ASSERT_EQ(create(componentCid, iidIComponent, &b), kResultOk);
  EXPECT_NE(a, b);
  EXPECT_EQ(addRefFace(a), 2u);
  EXPECT_EQ(releaseFace(b), 0u);
  EXPECT_EQ(releaseFace(a), 1u);
  EXPECT_EQ(releaseFace(a), 0u);
}

TEST(ComponentObject, InitializeOnceUntilTerminate) {
  Component c;
  c.start();
  ParamChanges changes;
  // The plain value is 0.5 + 0.5 * 9.5 = 5.25, which a float holds exactly, so the bitwise
  // comparison of states is fair.
  changes.point(idQ, 0, 0.5);  // Q 5.25
  // The point takes effect through a process call, so a block has to run before the state can show
  // it. Its silent input is enough, as the state is what gets checked.
  c.run(std::vector<float>(16, 0.0f), &changes);
  ASSERT_EQ(plainOf(c.state()), with(Plain{}, pQ, 5.25f));

  // A second initialize is refused and resets nothing.
  EXPECT_EQ(c.initialize(), kResultFalse);
  EXPECT_EQ(plainOf(c.state()), with(Plain{}, pQ, 5.25f));
  // Output that is not silent shows that the refused call also left the activated buses in effect.
  EXPECT_FALSE(allZero(c.run(testSignal(8))));

  // After terminate it succeeds again: defaults, and both buses off until the host turns them on.
  EXPECT_EQ(c.comp->vtbl->base.terminate(c.comp), kResultOk);
  EXPECT_EQ(c.initialize(), kResultOk);
  EXPECT_EQ(plainOf(c.state()), Plain{});
  // The buses are deliberately not activated again before this call, so the silence below proves
  // that the earlier flags did not survive.
  ASSERT_EQ(c.activate(), kResultOk);
  EXPECT_TRUE(allZero(c.run(testSignal(8))));

  // A context of none leaves no mark: initialize keeps succeeding.
  EXPECT_EQ(c.comp->vtbl->base.terminate(c.comp), kResultOk);
  EXPECT_EQ(c.initialize(nullptr), kResultOk);
  EXPECT_EQ(c.initialize(nullptr), kResultOk);
}

TEST(ComponentObject, ControllerClassAndFixedAnswers) {
  Component c;
  ASSERT_TRUE(c.ok());
  char cid[16];
  // Filling with 0xFF first means that all 16 bytes must really be written for the comparison to
  // hold.
  std::memset(cid, 0xFF, sizeof cid);
  EXPECT_EQ(c.comp->vtbl->getControllerClassId(c.comp, cid), kResultOk);
  EXPECT_EQ(std::memcmp(cid, controllerCid.bytes, 16), 0);
  // A missing buffer gives kResultFalse here, not the kInvalidArgument that the bus calls return
  // for a null pointer.
  EXPECT_EQ(c.comp->vtbl->getControllerClassId(c.comp, nullptr), kResultFalse);

  for (IoMode mode : {kSimple, kAdvanced, kOfflineProcessing})
    EXPECT_EQ(c.comp->vtbl->setIoMode(c.comp, mode), kNotImplemented);
  // The six fields hold distinct values, so the two read back below would reveal a write by the
  // unimplemented call.
  RoutingInfo in{1, 2, 3}, out{4, 5, 6};
  EXPECT_EQ(c.comp->vtbl->getRoutingInfo(c.comp, &in, &out), kNotImplemented);
  EXPECT_EQ(in.mediaType, 1);
  EXPECT_EQ(out.channel, 6);

  EXPECT_EQ(c.proc->vtbl->canProcessSampleSize(c.proc, kSample32), kResultTrue);
  EXPECT_EQ(c.proc->vtbl->canProcessSampleSize(c.proc, kSample64), kNotImplemented);
  EXPECT_EQ(c.proc->vtbl->canProcessSampleSize(c.proc, 7), kNotImplemented);
  EXPECT_EQ(c.proc->vtbl->getLatencySamples(c.proc), 0u);
  EXPECT_EQ(c.proc->vtbl->getTailSamples(c.proc), 0u);
  EXPECT_EQ(c.proc->vtbl->setProcessing(c.proc, 1), kNotImplemented);
  EXPECT_EQ(c.proc->vtbl->setProcessing(c.proc, 0), kNotImplemented);

  void* obj = nullptr;
  ASSERT_EQ(c.comp->vtbl->unknown.queryInterface(c.comp, uidChars(iidIProcessContextRequirements), &obj), kResultOk);
  auto* req = static_cast<IProcessContextRequirements*>(obj);
  EXPECT_EQ(req->vtbl->getProcessContextRequirements(req), 0u);
  // The query took a reference of its own, which must be given back or the component would outlive
  // the host's two.
  req->vtbl->unknown.release(req);
}

// The bus calls of both interfaces, one row per (media type, direction, index).
struct BusCase {
  MediaType type;
  BusDirection dir;
  int32 index;
  int32 count;          // getBusCount for (type, dir)
  const BusInfo* info;  // what getBusInfo and activateBus accept, or none
  bool arrangement;     // getBusArrangement (no media type) accepts it
};

// Builds the expected bus record for a byte-by-byte comparison. The memset therefore matters: it
// clears the rest of the name and any padding. The name is copied without its terminator, for
// u"Input" 5 units or 10 bytes, and the zeros behind it end the string.
BusInfo busInfo(BusDirection dir, const char16_t* name) {
  BusInfo b;
  std::memset(&b, 0, sizeof b);
  b.mediaType = kAudio;
  b.direction = dir;
  b.channelCount = 1;
  std::memcpy(b.name, name, std::char_traits<char16_t>::length(name) * 2);
  b.busType = kMain;
  b.flags = kDefaultActive;
  return b;
}
const BusInfo inputBus = busInfo(kInput, u"Input");
const BusInfo outputBus = busInfo(kOutput, u"Output");

// An index out of range still reports a count of 1, because getBusCount takes no index. A bad
// direction gives 0 and fails everywhere. The last three rows have no bus of their media type, yet
// their arrangement is accepted since that call sees just a valid direction and index.
const BusCase busCases[] = {
    {kAudio, kInput, 0, 1, &inputBus, true}, {kAudio, kOutput, 0, 1, &outputBus, true},
    {kAudio, kInput, 1, 1, nullptr, false},  {kAudio, kOutput, -1, 1, nullptr, false},
    {kAudio, 2, 0, 0, nullptr, false},       {kAudio, -1, 0, 0, nullptr, false},
    {kEvent, kInput, 0, 0, nullptr, true},   {kEvent, kOutput, 0, 0, nullptr, true},
    {2, kInput, 0, 0, nullptr, true},
};

TEST(ComponentObject, BusCalls) {
  Component c;
  ASSERT_TRUE(c.ok());
  for (const BusCase& b : busCases) {
    SCOPED_TRACE("type " + std::to_string(b.type) + " dir " + std::to_string(b.dir) + " index " +
                 std::to_string(b.index));
    EXPECT_EQ(c.comp->vtbl->getBusCount(c.comp, b.type, b.dir), b.count);

    BusInfo got;
    std::memset(&got, 0xFF, sizeof got);
    const tresult r = c.comp->vtbl->getBusInfo(c.comp, b.type, b.dir, b.index, &got);
    if (b.info) {
      EXPECT_EQ(r, kResultOk);
      EXPECT_EQ(std::memcmp(&got, b.info, sizeof got), 0) << "every byte, the name's zeros to the end included";
    } else {
      EXPECT_EQ(r, kInvalidArgument);
      // A refused call must not write a single byte. The ASSERT ends the test at the first changed
      // one instead of reporting each.
      for (size_t i = 0; i < sizeof got; ++i) ASSERT_EQ(reinterpret_cast<unsigned char*>(&got)[i], 0xFF);
    }
    EXPECT_EQ(c.comp->vtbl->getBusInfo(c.comp, b.type, b.dir, b.index, nullptr), kInvalidArgument);
    EXPECT_EQ(c.comp->vtbl->activateBus(c.comp, b.type, b.dir, b.index, 1), b.info ? kResultOk : kInvalidArgument);

    // A value that is not kMono, so the check below can tell a written arrangement from an
    // untouched one.
    SpeakerArrangement arr = 0xABCD;
    EXPECT_EQ(c.proc->vtbl->getBusArrangement(c.proc, b.dir, b.index, &arr),
              b.arrangement ? kResultOk : kInvalidArgument);
    EXPECT_EQ(arr, b.arrangement ? kMono : 0xABCDu);
    EXPECT_EQ(c.proc->vtbl->getBusArrangement(c.proc, b.dir, b.index, nullptr), kInvalidArgument);
  }
}

// A bus flag is any non-zero byte, and it counts only at the next activation.
TEST(ComponentObject, BusFlagsCountAtActivation) {
  struct Case {
    TBool in, out;
    bool filters;
  };
  // The values 2 and 0xFF catch a comparison with 1. The rows with one bus off show that filtering
  // needs both.
  const Case cases[] = {{1, 1, true}, {2, 1, true}, {1, 0xFF, true}, {1, 0, false}, {0, 1, false}, {0, 0, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.in) + "/" + std::to_string(k.out));
    Component c;
    c.start(48000.0, k.in, k.out);
    EXPECT_EQ(!allZero(c.run(testSignal(32))), k.filters);
    // Flipping the buses while active changes nothing until setActive(true).
    c.buses(k.filters ? 0 : 1, k.filters ? 0 : 1);
    // Deactivation does not take up the flipped flags: the next block still behaves as at the
    // first activation.
    EXPECT_EQ(c.activate(0), kResultOk);
    EXPECT_EQ(!allZero(c.run(testSignal(32))), k.filters);
    EXPECT_EQ(c.activate(1), kResultOk);
    // Both flags were set to the opposite of the first outcome, so the result inverts. For 1/0 the
    // first blocks are silent, then both buses go on and the signal comes through.
    EXPECT_EQ(!allZero(c.run(testSignal(32))), !k.filters);
  }
}

TEST(ComponentObject, SetBusArrangements) {
  Component c;
  ASSERT_TRUE(c.ok());
  // Two entries, so that the case with two inputs reads real elements and is refused for its count
  // alone.
  SpeakerArrangement mono[2] = {kMono, kMono};
  SpeakerArrangement stereo[1] = {kStereo};
  SpeakerArrangement empty[1] = {kEmpty};
  struct Case {
    const char* name;
    SpeakerArrangement* ins;
    int32 numIns;
    SpeakerArrangement* outs;
    int32 numOuts;
    tresult result;
  };
  // The last row fixes the order of the checks. A missing output array is an invalid argument when
  // the input is mono, but with a stereo input the answer is kResultFalse, so the input's mismatch
  // decides before the output array is looked at.
  const Case cases[] = {
      {"mono to mono", mono, 1, mono, 1, kResultTrue},
      {"mono to stereo", mono, 1, stereo, 1, kResultFalse},
      {"stereo to mono", stereo, 1, mono, 1, kResultFalse},
      {"empty input", empty, 1, mono, 1, kResultFalse},
      {"two inputs", mono, 2, mono, 1, kResultFalse},
      {"no buses", nullptr, 0, nullptr, 0, kResultFalse},
      {"no output bus", mono, 1, nullptr, 0, kResultFalse},
      {"negative output count", mono, 1, mono, -1, kInvalidArgument},
      {"negative input count", mono, -1, mono, 1, kInvalidArgument},
      {"count 1 without input array", nullptr, 1, mono, 1, kInvalidArgument},
      {"count 1 without output array", mono, 1, nullptr, 1, kInvalidArgument},
      {"stereo input, no output array", stereo, 1, nullptr, 1, kResultFalse},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(c.proc->vtbl->setBusArrangements(c.proc, k.ins, k.numIns, k.outs, k.numOuts), k.result);
    SpeakerArrangement arr = 0;
    // Asked after accepted and refused calls alike: the output bus must report mono whatever was
    // proposed.
    EXPECT_EQ(c.proc->vtbl->getBusArrangement(c.proc, kOutput, 0, &arr), kResultOk);
    EXPECT_EQ(arr, kMono) << "nothing is stored";
  }
}

}  // namespace
