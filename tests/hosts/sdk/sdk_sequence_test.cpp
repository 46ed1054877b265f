// The SDK host's sequences: buses, activation and bit-exact processing under
// automation, and the state carried to the controller and a second instance.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "pluginterfaces/vst/vstspeaker.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "sdk_checks.h"

using namespace sdktest;

namespace {

TEST(SdkHostSequence, BusesActivationAndBitExactProcessingUnderAutomation) {
  REQUIRE_MODULE();
  Steinberg::Vst::HostApplication host;
  sdkhost::ComponentHandler handler;
  Pair p = create(module.factory);
  ASSERT_NO_FATAL_FAILURE(initializeBoth(p, &host));
  EXPECT_EQ(p.component->initialize(&host), kResultFalse);
  ASSERT_EQ(p.controller->setComponentHandler(&handler), kResultOk);
  EXPECT_EQ(handler.refs, 1);

  TUID controllerCid;
  ASSERT_EQ(p.component->getControllerClassId(controllerCid), kResultOk);
  EXPECT_EQ(cidText(controllerCid), controllerCidText);
  EXPECT_EQ(p.component->setIoMode(kAdvanced), kNotImplemented);

  EXPECT_EQ(p.component->getBusCount(kAudio, kInput), 1);
  EXPECT_EQ(p.component->getBusCount(kAudio, kOutput), 1);
  EXPECT_EQ(p.component->getBusCount(kEvent, kInput), 0);
  EXPECT_EQ(p.component->getBusCount(kEvent, kOutput), 0);
  const char16_t* busNames[2] = {u"Input", u"Output"};
  for (BusDirection dir : {kInput, kOutput}) {
    BusInfo bus;
    fillFF(&bus);
    ASSERT_EQ(p.component->getBusInfo(kAudio, dir, 0, bus), kResultOk);
    EXPECT_EQ(bus.mediaType, kAudio);
    EXPECT_EQ(bus.direction, dir);
    EXPECT_EQ(bus.channelCount, 1);
    expectWide(bus.name, 128, busNames[dir], true);
    EXPECT_EQ(bus.busType, kMain);
    EXPECT_EQ(bus.flags, static_cast<uint32>(BusInfo::kDefaultActive));
    SpeakerArrangement arr = 0;
    EXPECT_EQ(p.processor->getBusArrangement(dir, 0, arr), kResultOk);
    EXPECT_EQ(arr, SpeakerArr::kMono);
  }
  BusInfo bus;
  EXPECT_EQ(p.component->getBusInfo(kAudio, kOutput, 1, bus), kInvalidArgument);
  RoutingInfo rin{}, rout{};
  EXPECT_EQ(p.component->getRoutingInfo(rin, rout), kNotImplemented);

  SpeakerArrangement mono = SpeakerArr::kMono, stereo = SpeakerArr::kStereo;
  EXPECT_EQ(p.processor->setBusArrangements(&stereo, 1, &stereo, 1), kResultFalse);
  EXPECT_EQ(p.processor->setBusArrangements(&mono, 1, &stereo, 1), kResultFalse);
  EXPECT_EQ(p.processor->setBusArrangements(&mono, 1, &mono, 1), kResultOk);
  EXPECT_EQ(p.processor->canProcessSampleSize(kSample32), kResultOk);
  EXPECT_EQ(p.processor->canProcessSampleSize(kSample64), kNotImplemented);
  EXPECT_EQ(p.processor->getLatencySamples(), 0u);
  EXPECT_EQ(p.processor->getTailSamples(), 0u);

  // 44100 Hz with the defaults: no parameter change at all.
  {
    const ref::Setting s = ref::passthrough44k();
    activate(p.component, p.processor, s.sampleRate);
    const std::vector<float> in = ref::testSignal(1500);
    std::vector<float> out(in.size(), -1.0f);
    for (size_t at = 0; at < in.size(); at += 500)
      ASSERT_EQ(sdkhost::processBlock(p.processor, &in[at], &out[at], 500, nullptr, s.sampleRate), kResultOk);
    expectBits(out, ref::render(s.coeffs, in), s.name);
    deactivate(p.component, p.processor);
  }

  // 48000 Hz: each activation starts from rest; automation drives the
  // settings through the SDK's parameter change semantics.
  const ref::Setting low = ref::lowpass48k();
  const ref::Setting high = ref::highpass48k();
  activate(p.component, p.processor, 48000.0);
  const size_t block = 256;
  const std::vector<float> in = ref::testSignal(4 * block);
  std::vector<float> out(in.size(), -1.0f);
  const std::vector<float> lowRef = ref::render(low.coeffs, slice(in, 0, 3 * block));

  // Block A: every parameter moves to the lowpass setting at the first sample.
  sdkhost::ParamChanges a;
  pointsFor(&a, low, 0);
  ASSERT_EQ(sdkhost::processBlock(p.processor, &in[0], &out[0], block, &a, 48000.0), kResultOk);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(ref::floatToBits(out[static_cast<size_t>(i)]), ref::lowpassImpulse[i]) << "impulse sample " << i;

  // Block B, in place: the values that are already there again (all but
  // Cutoff, whose mapped value is not exactly a float), plus an unknown ID:
  // nothing moves and the filter rings on.
  sdkhost::ParamChanges b;
  for (int k = 1; k < 6; ++k) b.point(ref::paramIds[k], 0, low.normalized[k]);
  b.point(12345, 0, 0.0);
  std::vector<float> inPlace = slice(in, block, block);
  ASSERT_EQ(sdkhost::processBlock(p.processor, inPlace.data(), inPlace.data(), block, &b, 48000.0), kResultOk);
  std::copy(inPlace.begin(), inPlace.end(), out.begin() + block);

  // Block C: the highpass arrives at sample 100 (a jump written as two points,
  // the old value first); it takes effect from the next block on.
  sdkhost::ParamChanges c;
  for (int k = 0; k < 6; ++k) {
    int32 index = 0;
    IParamValueQueue* q = c.addParameterData(ref::paramIds[k], index);
    q->addPoint(99, low.normalized[k], index);
    q->addPoint(100, high.normalized[k], index);
  }
  ASSERT_EQ(sdkhost::processBlock(p.processor, &in[2 * block], &out[2 * block], block, &c, 48000.0), kResultOk);
  expectBits(slice(out, 0, 3 * block), lowRef, low.name);

  // Block D: the highpass from rest.
  ASSERT_EQ(sdkhost::processBlock(p.processor, &in[3 * block], &out[3 * block], block, nullptr, 48000.0), kResultOk);
  expectBits(slice(out, 3 * block, block), ref::render(high.coeffs, slice(in, 3 * block, block)), high.name);
  deactivate(p.component, p.processor);

  // The sample rate reaches the engine at the next activation; at 32000 Hz the
  // 20000 Hz cutoff is clamped for the prewarp.
  {
    const ref::Setting s = ref::clamp32k();
    activate(p.component, p.processor, s.sampleRate);
    sdkhost::ParamChanges ch;
    pointsFor(&ch, s, 0);
    const std::vector<float> x = ref::testSignal(700, 99);
    std::vector<float> y(x.size(), -1.0f);
    ASSERT_EQ(sdkhost::processBlock(p.processor, x.data(), y.data(), static_cast<int32>(x.size()), &ch, s.sampleRate),
              kResultOk);
    expectBits(y, ref::render(s.coeffs, x), s.name);
    deactivate(p.component, p.processor);
  }

  // Only the host's own queries touched the handler's count.
  EXPECT_EQ(handler.edits, 0);
  EXPECT_EQ(handler.restarts, 0);
  destroy(&p);
  EXPECT_EQ(handler.refs, 0);
}

TEST(SdkHostSequence, StateTravelsToTheControllerAndASecondInstance) {
  REQUIRE_MODULE();
  const ref::Setting high = ref::highpass48k();
  Steinberg::Vst::HostApplication host;
  Pair p = create(module.factory);
  ASSERT_NO_FATAL_FAILURE(initializeBoth(p, &host));

  // Right after initialize the state is the defaults.
  sdkhost::Stream fresh;
  ASSERT_EQ(p.component->getState(&fresh), kResultOk);
  const unsigned char defaults[24] = {0x00, 0x00, 0x7A, 0x44, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x80, 0x3F,
                                      0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0};
  ASSERT_EQ(fresh.bytes.size(), 24u);
  EXPECT_EQ(std::memcmp(fresh.bytes.data(), defaults, 24), 0);

  activate(p.component, p.processor, high.sampleRate);
  sdkhost::ParamChanges ch;
  pointsFor(&ch, high, 0);
  const std::vector<float> in = ref::testSignal(600, 7);
  std::vector<float> first(in.size(), -1.0f);
  ASSERT_EQ(sdkhost::processBlock(p.processor, in.data(), first.data(), 600, &ch, 48000.0), kResultOk);
  expectBits(first, ref::render(high.coeffs, in), high.name);

  // Saved while active, as hosts do: six little-endian floats.
  sdkhost::Stream saved;
  ASSERT_EQ(p.component->getState(&saved), kResultOk);
  ASSERT_EQ(saved.bytes.size(), 24u);
  for (int k = 0; k < 6; ++k) {
    uint32_t bits = 0;
    for (int b = 3; b >= 0; --b) bits = (bits << 8) | saved.bytes[static_cast<size_t>(4 * k + b)];
    EXPECT_EQ(bits, ref::floatToBits(high.plain[k])) << ref::paramTitles[k];
  }
  EXPECT_EQ(saved.refs, 0);

  // The controller follows the component's state.
  saved.seek(0, IBStream::kIBSeekSet, nullptr);
  ASSERT_EQ(p.controller->setComponentState(&saved), kResultOk);
  for (int k = 0; k < 6; ++k)
    EXPECT_EQ(std::bit_cast<uint64_t>(p.controller->getParamNormalized(ref::paramIds[k])),
              std::bit_cast<uint64_t>(ref::unmap(k, high.plain[k])))
        << ref::paramTitles[k];
  // The controller keeps nothing of its own; hosts carry on without it.
  sdkhost::Stream controllerState;
  EXPECT_EQ(p.controller->getState(&controllerState), kNotImplemented);
  EXPECT_TRUE(controllerState.bytes.empty());
  deactivate(p.component, p.processor);

  // A second instance restored from the saved state, as a project reload does.
  Pair q = create(module.factory);
  ASSERT_NO_FATAL_FAILURE(initializeBoth(q, &host));
  saved.seek(0, IBStream::kIBSeekSet, nullptr);
  ASSERT_EQ(q.component->setState(&saved), kResultOk);
  saved.seek(0, IBStream::kIBSeekSet, nullptr);
  ASSERT_EQ(q.controller->setComponentState(&saved), kResultOk);
  EXPECT_EQ(q.controller->setState(&controllerState), kNotImplemented);
  for (int k = 0; k < 6; ++k)
    EXPECT_EQ(q.controller->getParamNormalized(ref::paramIds[k]), p.controller->getParamNormalized(ref::paramIds[k]));
  activate(q.component, q.processor, high.sampleRate);
  std::vector<float> second(in.size(), -1.0f);
  ASSERT_EQ(sdkhost::processBlock(q.processor, in.data(), second.data(), 600, nullptr, 48000.0), kResultOk);
  expectBits(second, first, "restored instance");
  sdkhost::Stream again;
  ASSERT_EQ(q.component->getState(&again), kResultOk);
  EXPECT_EQ(again.bytes, saved.bytes);

  // A broken state is refused and changes nothing.
  sdkhost::Stream shortState;
  shortState.bytes.assign(saved.bytes.begin(), saved.bytes.begin() + 23);
  EXPECT_EQ(q.component->setState(&shortState), kResultFalse);
  EXPECT_EQ(q.controller->setComponentState(&shortState), kResultFalse);
  deactivate(q.component, q.processor);
  destroy(&q);
  destroy(&p);
}

}  // namespace
