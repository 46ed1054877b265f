// The controller's setComponentState and what a stream claims to hold: a
// stream that claims far more than it has is refused as before, at the cost of
// nothing but the reads it takes, under every allocator (the sanitizers' stop
// a program that asks for such lengths); longer streams that do hold their
// length are still read whole and accepted.
#include <cmath>
#include <utility>

#include "tests/module/controller_host.h"
#include "tools/hostkit/memory_stream.h"

using namespace vst3;

namespace {

constexpr ParamID cutoff = sheet::idCutoff, bandpass = sheet::idBandpass;

class ControllerStateLength : public ControllerFixture {};

TEST_F(ControllerStateLength, ClaimsBeyondTheStreamAreRefusedWithoutHoldingThem) {
  const std::vector<unsigned char> good = floatBytes({440, 2, 0.5f, 0, 0, 0});
  const int64_t claims[] = {int64_t{1} << 62, INT64_MAX, int64_t{1} << 48, (int64_t{1} << 48) - 1, int64_t{1} << 40,
                            int64_t{1} << 31, 2147483647, 4097, 4096, 25};
  const double before = ctrl->vtbl->getParamNormalized(ctrl, cutoff);
  for (int64_t claim : claims) {
    SCOPED_TRACE(claim);
    MemoryStream stream(good);
    stream.tellOverride = claim;
    EXPECT_EQ(ctrl->vtbl->setComponentState(ctrl, stream.stream()), kResultFalse);
    EXPECT_EQ(bitsOf(ctrl->vtbl->getParamNormalized(ctrl, cutoff)), bitsOf(before));
    // Beyond any length an allocation could hold: refused before reading.
    if (claim >= int64_t{1} << 48) {
      EXPECT_EQ(stream.reads, 0);
    }
    EXPECT_EQ(stream.refCount, 1u);
  }
}

TEST_F(ControllerStateLength, LongStreamsThatHoldTheirLengthAreAccepted) {
  for (size_t length : {size_t{25}, size_t{4095}, size_t{4096}, size_t{4097}, size_t{10000}, size_t{1} << 20}) {
    SCOPED_TRACE(length);
    std::vector<unsigned char> bytes = floatBytes({440, 2, 0.5f, 0, 0.75f, 0});
    bytes.resize(length, 0xFF);  // NaN patterns after the state: never looked at
    MemoryStream stream(bytes);
    stream.position = static_cast<int64_t>(length);
    ASSERT_EQ(ctrl->vtbl->setComponentState(ctrl, stream.stream()), kResultOk);
    for (const auto& [id, plain] : {std::pair{cutoff, 440.0}, std::pair{bandpass, 0.75}})
      EXPECT_EQ(bitsOf(ctrl->vtbl->getParamNormalized(ctrl, id)),
                bitsOf(ctrl->vtbl->plainParamToNormalized(ctrl, id, plain)));
    // The whole stream was read, from its first byte.
    EXPECT_EQ(stream.position, static_cast<int64_t>(length));
  }
}

// As before: a stream that fits in one read is read in one, and one whose
// read delivers less than asked is refused, whatever it would deliver next.
TEST_F(ControllerStateLength, OneReadForAStreamThatFitsAndNoSecondChance) {
  std::vector<unsigned char> bytes = floatBytes({440, 2, 0.5f, 0, 0.75f, 0});
  bytes.resize(4096, 0);
  MemoryStream whole(bytes);
  EXPECT_EQ(ctrl->vtbl->setComponentState(ctrl, whole.stream()), kResultOk);
  EXPECT_EQ(whole.reads, 1);
  MemoryStream capped(bytes);
  capped.readLimit = 4000;
  EXPECT_EQ(ctrl->vtbl->setComponentState(ctrl, capped.stream()), kResultFalse);
  EXPECT_EQ(capped.reads, 1);
  bytes.resize(10000, 0);
  MemoryStream shortLater(bytes);
  shortLater.readPlan = {-1, -1, 100};  // the third read falls short
  EXPECT_EQ(ctrl->vtbl->setComponentState(ctrl, shortLater.stream()), kResultFalse);
}

}  // namespace
