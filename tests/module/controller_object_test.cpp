// The controller object as a host sees it: creation, faces, counts, lifecycle,
// the component handler and the operations that do nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/module/controller_host.h"
#include "tools/hostkit/memory_stream.h"

using namespace vst3;

namespace {

// Drives a controller through its raw function tables, as a host would, and checks results, output
// pointers and reference counts after the calls. The record has two faces, IEditController at its
// start and IMidiMapping one pointer further on, which share one count, so a reference taken
// through one may be released through the other. Most tests create their own controller and end by
// expecting the last release to return 0; the fixture test leaves that to TearDown. The handler
// test adds a fake host object that logs addRef and release, which makes their order visible.
const Uid& controllerCid = sheet::controllerClass.cid;

// Valid only for a pointer to the start of the record, which is what the IEditController face is.
// With 8-byte pointers the result lies 8 bytes further on. The query test checks this address
// against the one queryInterface returns.
void* midiFaceOf(IEditController* ctrl) { return reinterpret_cast<char*>(ctrl) + sizeof(void*); }

// Adds one reference and gives it back; the pair reports the count in between.
uint32 countOf(IEditController* ctrl) {
  // addRef returns the count after adding, so one is taken off: for a controller with one
  // reference it returns 2 and the result is 1. The controller must still be alive, as the call
  // goes through its own table.
  const uint32 count = ctrl->vtbl->unknown.addRef(ctrl) - 1;
  ctrl->vtbl->unknown.release(ctrl);
  return count;
}

// Creation accepts the three IIDs that lead to the record itself and refuses the others with
// kNoInterface.
TEST(ControllerCreation, HandsOutTheEditControllerFaceOnly) {
  IPluginFactory* f = testFactory();
  ASSERT_NE(f, nullptr);
  for (const Uid* iid : {&iidFUnknown, &iidIPluginBase, &iidIEditController}) {
    void* obj = nullptr;
    ASSERT_EQ(f->vtbl->createInstance(f, uidChars(controllerCid), uidChars(*iid), &obj), kResultOk);
    auto* ctrl = static_cast<IEditController*>(obj);
    ASSERT_NE(ctrl, nullptr);
    // The caller gets exactly one reference whichever IID was asked for, so a single release must
    // free the object.
    EXPECT_EQ(countOf(ctrl), 1u);
    EXPECT_EQ(ctrl->vtbl->unknown.release(ctrl), 0u);
  }
  // IMidiMapping is answered by queryInterface, but not handed out at creation.
  for (const Uid* iid : {&iidIMidiMapping, &iidIComponent, &iidIAudioProcessor, &iidIEditController2}) {
    // A refused creation leaves the output pointer as it was. The sentinel address makes that
    // visible, since a null would look the same whether written or left over. queryInterface
    // differs here: it writes null for an unknown IID.
    int sentinel = 0;
    void* obj = &sentinel;
    EXPECT_EQ(f->vtbl->createInstance(f, uidChars(controllerCid), uidChars(*iid), &obj), kNoInterface);
    EXPECT_EQ(obj, &sentinel);
  }
  int sentinel = 0;
  void* obj = &sentinel;
  // A null IID counts as an interface that is not there, while a null output pointer is an invalid
  // argument, so the two give different codes.
  EXPECT_EQ(f->vtbl->createInstance(f, uidChars(controllerCid), nullptr, &obj), kNoInterface);
  EXPECT_EQ(obj, &sentinel);
  EXPECT_EQ(f->vtbl->createInstance(f, uidChars(controllerCid), uidChars(iidIEditController), nullptr),
            kInvalidArgument);
}

TEST(ControllerCreation, InstancesAreIndependent) {
  IEditController* a = createController();
  IEditController* b = createController();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  // Neither controller has been initialized, so this also shows that parameters can be set and
  // read before initialize, with Q at normalized 0.0.
  EXPECT_EQ(a->vtbl->setParamNormalized(a, sheet::idQ, 1.0), kResultOk);
  EXPECT_EQ(bitsOf(a->vtbl->getParamNormalized(a, sheet::idQ)), bitsOf(1.0));
  EXPECT_EQ(bitsOf(b->vtbl->getParamNormalized(b, sheet::idQ)), bitsOf(0.0));
  // Releasing the first controller must leave the count of the second at 1.
  EXPECT_EQ(a->vtbl->unknown.release(a), 0u);
  EXPECT_EQ(countOf(b), 1u);
  EXPECT_EQ(b->vtbl->unknown.release(b), 0u);
}

// One queryInterface call: the face it goes through, the IID asked for and the face expected back.
struct QueryCase {
  const char* what;
  bool throughMidi;  // called through the IMidiMapping face
  const Uid* iid;
  int answer;  // 0: the record, 1: the IMidiMapping face, -1: none
};

// The four supported IIDs are asked for through both faces, because each face has its own table
// entry and both must give the same pointers. The last four rows are refused.
const QueryCase queryCases[] = {
    {"FUnknown via edit", false, &iidFUnknown, 0},
    {"IPluginBase via edit", false, &iidIPluginBase, 0},
    {"IEditController via edit", false, &iidIEditController, 0},
    {"IMidiMapping via edit", false, &iidIMidiMapping, 1},
    {"FUnknown via midi", true, &iidFUnknown, 0},
    {"IPluginBase via midi", true, &iidIPluginBase, 0},
    {"IEditController via midi", true, &iidIEditController, 0},
    {"IMidiMapping via midi", true, &iidIMidiMapping, 1},
    {"IComponent via edit", false, &iidIComponent, -1},
    {"IAudioProcessor via midi", true, &iidIAudioProcessor, -1},
    {"IEditController2 via edit", false, &iidIEditController2, -1},
    {"IPlugView via midi", true, &iidIPlugView, -1},
};

TEST(ControllerFaces, QueryInterfaceAnswersAlikeThroughBothFaces) {
  IEditController* ctrl = createController();
  ASSERT_NE(ctrl, nullptr);
  void* midiFace = nullptr;
  ASSERT_EQ(ctrl->vtbl->unknown.queryInterface(ctrl, uidChars(iidIMidiMapping), &midiFace), kResultOk);
  ASSERT_EQ(midiFace, midiFaceOf(ctrl));
  auto* midi = static_cast<IMidiMapping*>(midiFace);
  // One reference from creation and one from the query above.
  uint32 count = 2;

  for (const QueryCase& c : queryCases) {
    SCOPED_TRACE(c.what);
    // Starts as a non-null address, so the null expected after a refusal must have been written by
    // the call.
    void* obj = &count;
    const tresult r = c.throughMidi ? midi->vtbl->unknown.queryInterface(midi, uidChars(*c.iid), &obj)
                                    : ctrl->vtbl->unknown.queryInterface(ctrl, uidChars(*c.iid), &obj);
    if (c.answer < 0) {
      EXPECT_EQ(r, kNoInterface);
      EXPECT_EQ(obj, nullptr);
    } else {
      EXPECT_EQ(r, kResultOk);
      // FUnknown gives the start of the record even when asked through the IMidiMapping face. A
      // host may compare FUnknown pointers to tell whether two interfaces belong to one object,
      // which fails if the faces answer differently.
      EXPECT_EQ(obj, c.answer == 0 ? static_cast<void*>(ctrl) : midiFace);
      // A successful query adds a reference and a refused one does not. The eight answered rows
      // take the count from 2 to 10.
      ++count;
    }
    EXPECT_EQ(countOf(ctrl), count);
  }
  while (count > 1) EXPECT_EQ(midi->vtbl->unknown.release(midi), --count);
  // The loop has given back all but one reference through the IMidiMapping face, including those
  // taken through the other, so this release is the last.
  EXPECT_EQ(ctrl->vtbl->unknown.release(ctrl), 0u);
}

// Null arguments give kInvalidArgument and add no reference. With a null IID the output pointer
// stays untouched, unlike for an unknown IID, where it is set to null.
TEST(ControllerFaces, QueryInterfaceRefusesNullArguments) {
  IEditController* ctrl = createController();
  ASSERT_NE(ctrl, nullptr);
  int sentinel = 0;
  void* obj = &sentinel;
  EXPECT_EQ(ctrl->vtbl->unknown.queryInterface(ctrl, nullptr, &obj), kInvalidArgument);
  EXPECT_EQ(obj, &sentinel);
  EXPECT_EQ(ctrl->vtbl->unknown.queryInterface(ctrl, uidChars(iidFUnknown), nullptr), kInvalidArgument);
  EXPECT_EQ(countOf(ctrl), 1u);
  EXPECT_EQ(ctrl->vtbl->unknown.release(ctrl), 0u);
}

TEST(ControllerFaces, OneCountAcrossFaces) {
  IEditController* ctrl = createController();
  ASSERT_NE(ctrl, nullptr);
  void* obj = nullptr;
  ASSERT_EQ(ctrl->vtbl->unknown.queryInterface(ctrl, uidChars(iidIMidiMapping), &obj), kResultOk);
  auto* midi = static_cast<IMidiMapping*>(obj);
  // Creation and the query made two references, so this is the third. The calls below mix the
  // faces, and each returned number continues the same count.
  EXPECT_EQ(midi->vtbl->unknown.addRef(midi), 3u);
  EXPECT_EQ(ctrl->vtbl->unknown.addRef(ctrl), 4u);
  EXPECT_EQ(ctrl->vtbl->unknown.release(ctrl), 3u);
  EXPECT_EQ(midi->vtbl->unknown.release(midi), 2u);
  EXPECT_EQ(midi->vtbl->unknown.release(midi), 1u);
  // The last release may come through either face; this one frees the record.
  EXPECT_EQ(ctrl->vtbl->unknown.release(ctrl), 0u);

  // The second round ends through the other face: the creation reference goes first, and the
  // IMidiMapping reference alone must keep the record alive until its own release.
  ctrl = createController();
  ASSERT_NE(ctrl, nullptr);
  ASSERT_EQ(ctrl->vtbl->unknown.queryInterface(ctrl, uidChars(iidIMidiMapping), &obj), kResultOk);
  midi = static_cast<IMidiMapping*>(obj);
  EXPECT_EQ(ctrl->vtbl->unknown.release(ctrl), 1u);
  EXPECT_EQ(midi->vtbl->unknown.release(midi), 0u);
}

TEST(ControllerLifecycle, InitializeOnceUntilTerminate) {
  CheckedContext context;
  IEditController* ctrl = createController();
  ASSERT_NE(ctrl, nullptr);
  // Normalized values. They have to differ, or a reload of the defaults could not be told from
  // values that were kept.
  const double qDefault = 0.0, qSet = 1.0;
  ASSERT_EQ(ctrl->vtbl->base.initialize(ctrl, context.unknown()), kResultOk);
  ASSERT_EQ(ctrl->vtbl->setParamNormalized(ctrl, sheet::idQ, qSet), kResultOk);
  // A second initialize is refused and keeps the values.
  EXPECT_EQ(ctrl->vtbl->base.initialize(ctrl, context.unknown()), kResultFalse);
  EXPECT_EQ(bitsOf(ctrl->vtbl->getParamNormalized(ctrl, sheet::idQ)), bitsOf(qSet));
  // Terminate keeps them too; the next initialize loads the defaults.
  EXPECT_EQ(ctrl->vtbl->base.terminate(ctrl), kResultOk);
  EXPECT_EQ(bitsOf(ctrl->vtbl->getParamNormalized(ctrl, sheet::idQ)), bitsOf(qSet));
  EXPECT_EQ(ctrl->vtbl->base.initialize(ctrl, context.unknown()), kResultOk);
  EXPECT_EQ(bitsOf(ctrl->vtbl->getParamNormalized(ctrl, sheet::idQ)), bitsOf(qDefault));
  EXPECT_EQ(ctrl->vtbl->base.terminate(ctrl), kResultOk);
  // A null context marks nothing, so initialize may come again.
  EXPECT_EQ(ctrl->vtbl->base.initialize(ctrl, nullptr), kResultOk);
  EXPECT_EQ(ctrl->vtbl->base.initialize(ctrl, nullptr), kResultOk);
  // Released without a terminate after the null-context calls, and the count still drops to 0.
  EXPECT_EQ(ctrl->vtbl->unknown.release(ctrl), 0u);
}

TEST_F(ControllerFixture, NoOwnStateNoViewNoMidiMapping) {
  // Holds six floats of the kind setComponentState accepts in the handler test, so the refusals
  // below do not come from bad content.
  MemoryStream stream(floatBytes({1000, 0.5f, 1, 0, 0, 0}));
  EXPECT_EQ(ctrl->vtbl->setState(ctrl, stream.stream()), kNotImplemented);
  EXPECT_EQ(ctrl->vtbl->getState(ctrl, stream.stream()), kNotImplemented);
  EXPECT_EQ(ctrl->vtbl->setState(ctrl, nullptr), kNotImplemented);
  EXPECT_EQ(ctrl->vtbl->getState(ctrl, nullptr), kNotImplemented);
  // No stream method was called at all, so the refusal comes before the stream is looked at, and
  // the count below shows that no reference was kept either.
  EXPECT_EQ(stream.reads + stream.writes + stream.seeks + stream.tells, 0);
  EXPECT_EQ(stream.refCount, 1u);

  EXPECT_EQ(ctrl->vtbl->createView(ctrl, "editor"), nullptr);
  EXPECT_EQ(ctrl->vtbl->createView(ctrl, nullptr), nullptr);

  void* obj = nullptr;
  ASSERT_EQ(ctrl->vtbl->unknown.queryInterface(ctrl, uidChars(iidIMidiMapping), &obj), kResultOk);
  auto* midi = static_cast<IMidiMapping*>(obj);
  struct Ask {
    int32 bus;
    int16 channel;
    CtrlNumber cc;
  };
  // Plausible and out-of-range buses, channels and controller numbers get the same answer, as no
  // controller is mapped.
  for (const Ask& a : {Ask{0, 0, 0}, Ask{0, 15, 7}, Ask{0, 0, 129}, Ask{1, -1, -1}, Ask{-1, 16, 32767}}) {
    // A marker value, to show that a refused assignment leaves the caller's ID unwritten.
    ParamID id = 0xDEADBEEF;
    EXPECT_EQ(midi->vtbl->getMidiControllerAssignment(midi, a.bus, a.channel, a.cc, &id), kInvalidArgument);
    EXPECT_EQ(id, 0xDEADBEEFu);
  }
  EXPECT_EQ(midi->vtbl->getMidiControllerAssignment(midi, 0, 0, 1, nullptr), kInvalidArgument);
  // Gives back the reference from the query. The one left belongs to the fixture, whose TearDown
  // expects its own release to reach 0.
  EXPECT_EQ(midi->vtbl->unknown.release(midi), 1u);
}

// A handler that logs each call to its counts; the controller may call nothing else.
struct FakeHandler {
  // Must stay the first member: the controller only knows the address of this face, and fake()
  // turns it back into the whole record.
  IComponentHandler face;
  char name;
  uint32 refs;
  // Shared by several handlers, so the order of calls across them can be checked.
  std::vector<std::string>* log;
};

// Works only for a face inside a FakeHandler, and only while that face lies at offset zero.
FakeHandler* fake(IComponentHandler* h) { return reinterpret_cast<FakeHandler*>(h); }

// addRef and release log the handler's name and return the new count. The other entries record a
// test failure if called but still return, so the test runs on to its end.
const IComponentHandlerVtbl fakeHandlerVtbl = {
    .unknown = {[](IComponentHandler*, const char*, void**) -> tresult {
                  ADD_FAILURE() << "handler queried";
                  return kNoInterface;
                },
                [](IComponentHandler* h) -> uint32 {
                  fake(h)->log->push_back(std::string("addRef ") + fake(h)->name);
                  return ++fake(h)->refs;
                },
                [](IComponentHandler* h) -> uint32 {
                  fake(h)->log->push_back(std::string("release ") + fake(h)->name);
                  return --fake(h)->refs;
                }},
    .beginEdit = [](IComponentHandler*, ParamID) -> tresult {
      ADD_FAILURE() << "beginEdit";
      return kResultOk;
    },
    .performEdit = [](IComponentHandler*, ParamID, ParamValue) -> tresult {
      ADD_FAILURE() << "performEdit";
      return kResultOk;
    },
    .endEdit = [](IComponentHandler*, ParamID) -> tresult {
      ADD_FAILURE() << "endEdit";
      return kResultOk;
    },
    .restartComponent = [](IComponentHandler*, int32) -> tresult {
      ADD_FAILURE() << "restartComponent";
      return kResultOk;
    },
};

TEST(ControllerHandler, HoldsExactlyOneReference) {
  std::vector<std::string> log;
  // Both start at 1 for the reference the test itself holds. A count of 2 therefore means that the
  // controller holds one, and the handler, a local variable, is not freed by its count.
  FakeHandler a = {{&fakeHandlerVtbl}, 'A', 1, &log};
  FakeHandler b = {{&fakeHandlerVtbl}, 'B', 1, &log};
  CheckedContext context;
  IEditController* ctrl = createController();
  ASSERT_NE(ctrl, nullptr);
  ASSERT_EQ(ctrl->vtbl->base.initialize(ctrl, context.unknown()), kResultOk);

  // The handler to set and the exact calls this must cause. Setting the same one again causes
  // none, and a change from A to B releases A before adding to B.
  struct Step {
    IComponentHandler* handler;
    std::vector<std::string> calls;
  };
  const Step steps[] = {
      {nullptr, {}},  // none held, none given
      {&a.face, {"addRef A"}},
      {&a.face, {}},  // the same handler again
      {&b.face, {"release A", "addRef B"}},
      {nullptr, {"release B"}},
      {nullptr, {}},
      {&a.face, {"addRef A"}},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    // Cleared at each step so that the log holds this step's calls alone; the handler held carries
    // over from step to step.
    log.clear();
    EXPECT_EQ(ctrl->vtbl->setComponentHandler(ctrl, steps[i].handler), kResultOk);
    EXPECT_EQ(log, steps[i].calls);
  }
  // Over the steps A goes 1, 2, 1, 2 and is held at the end, while B goes 1, 2, 1.
  EXPECT_EQ(a.refs, 2u);
  EXPECT_EQ(b.refs, 1u);

  // Nothing the controller does with values calls the handler.
  log.clear();
  EXPECT_EQ(ctrl->vtbl->setParamNormalized(ctrl, sheet::idQ, 0.5), kResultOk);
  MemoryStream state(floatBytes({1000, 0.5f, 1, 0, 0, 0}));
  EXPECT_EQ(ctrl->vtbl->setComponentState(ctrl, state.stream()), kResultOk);
  // Terminate keeps the handler: the log stays empty here, and the reference is given back only
  // when null is set below.
  EXPECT_EQ(ctrl->vtbl->base.terminate(ctrl), kResultOk);
  EXPECT_TRUE(log.empty());

  // Handler A and the log are still in scope here, so the release can be logged and counted before
  // the controller itself is freed.
  EXPECT_EQ(ctrl->vtbl->setComponentHandler(ctrl, nullptr), kResultOk);
  EXPECT_EQ(log, std::vector<std::string>{"release A"});
  EXPECT_EQ(a.refs, 1u);
  EXPECT_EQ(ctrl->vtbl->unknown.release(ctrl), 0u);
}

}  // namespace
