// The component and the allocator: the process call never allocates or frees,
// and an allocation that fails is refused cleanly wherever one is made.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "tests/allocation/counting_allocator.h"
#include "tests/module/component_host.h"

using namespace vst3;
using namespace host;

namespace {

void* const untouched = reinterpret_cast<void*>(0x5A5A);

// The counting reaches the module: creating a component is one allocation,
// releasing it one free.
TEST(Allocation, CountsReachTheModule) {
  IPluginFactory* f = testFactory();
  ASSERT_NE(f, nullptr);
  void* obj = nullptr;
  allocationsTrack(true);
  const tresult r = f->vtbl->createInstance(f, uidChars(componentCid), uidChars(iidIComponent), &obj);
  const long allocations = allocationsCounted();
  allocationsTrack(false);
  ASSERT_EQ(r, kResultOk);
  EXPECT_EQ(allocations, 1);
  allocationsTrack(true);
  static_cast<FUnknown*>(obj)->vtbl->unknown.release(static_cast<FUnknown*>(obj));
  const long frees = allocationsCounted();
  allocationsTrack(false);
  EXPECT_EQ(frees, 1);
}

// Blocks with and without changes, filtering and silent, empty and odd-shaped:
// not one allocator call on the audio thread.
TEST(Allocation, ProcessAllocatesNothing) {
  Component ready, silent;
  ready.start(48000.0);
  silent.start(48000.0, 1, 0);

  // Everything the host hands in is built before counting starts.
  ParamChanges changes[3];
  changes[0].point(idCutoff, 0, 0.25).point(idQ, 0, 0.5).point(idInput, 10, 0.75).point(idLowpass, 0, 0.9);
  changes[1].point(idCutoff, 0, 0.5).point(idQ, 0, 0.75).point(idHighpass, 0, 0.1).point(idHighpass, 60, 0.2);
  changes[2].point(0x12345, 0, 0.5).point(idBandpass, -3, 0.5).point(idInput, 0, std::nan(""));
  std::vector<float> in = testSignal(256), out(256), second(256);
  float* inChannels[1] = {in.data()};
  float* outChannels[2] = {out.data(), second.data()};
  AudioBusBuffers inBus{}, outBus{};
  inBus.numChannels = 1;
  inBus.channelBuffers32 = inChannels;
  outBus.numChannels = 2;
  outBus.channelBuffers32 = outChannels;
  ProcessData data{};
  data.numInputs = data.numOutputs = 1;
  data.inputs = &inBus;
  data.outputs = &outBus;
  ProcessData empty{};

  allocationsTrack(true);
  for (int block = 0; block < 3000; ++block) {
    data.numSamples = block % 7 == 0 ? 0 : 32 + block % 200;
    data.inputParameterChanges = block % 4 == 3 ? nullptr : changes[block % 3].changes();
    ready.process(data);
    silent.process(data);
    ready.process(empty);
  }
  const long calls = allocationsCounted();
  allocationsTrack(false);
  EXPECT_EQ(calls, 0);
}

TEST(Allocation, FailedAllocationsAreRefused) {
  IPluginFactory* f = testFactory();
  ASSERT_NE(f, nullptr);
  for (const Uid* iid : {&iidIComponent, &iidIAudioProcessor}) {
    void* obj = untouched;
    allocationsFailNext(1);
    EXPECT_EQ(f->vtbl->createInstance(f, uidChars(componentCid), uidChars(*iid), &obj), kOutOfMemory);
    allocationsFailNext(0);
    EXPECT_EQ(obj, untouched);
  }

  Component c;
  c.start(48000.0);
  Plain loaded = with(Plain{}, pQ, 4.0f);
  ASSERT_EQ(c.load(stateBytes(loaded)), kResultOk);

  // A save without memory for its bytes writes nothing.
  MemoryStream out;
  allocationsFailNext(1);
  EXPECT_EQ(c.comp->vtbl->getState(c.comp, out.stream()), kResultFalse);
  allocationsFailNext(0);
  EXPECT_EQ(out.writes, 0);

  // A load without memory for the stream's bytes changes nothing.
  MemoryStream in(stateBytes(Plain{}));
  allocationsFailNext(1);
  EXPECT_EQ(c.comp->vtbl->setState(c.comp, in.stream()), kResultFalse);
  allocationsFailNext(0);
  EXPECT_EQ(in.reads, 0);
  EXPECT_EQ(plainOf(c.state()), loaded);
}

}  // namespace
