// The controller's setComponentState asks the allocator for nothing, whatever
// length the stream claims: not for a claim of 2^62 bytes over a 24-byte
// state, nor for a claim the reads then disprove, nor for a long stream.
#include <gtest/gtest.h>

#include "tests/allocation/counting_allocator.h"
#include "tests/module/controller_host.h"
#include "tools/hostkit/memory_stream.h"

using namespace vst3;

namespace {

TEST(Allocation, ControllerStateClaimsCostNoMemory) {
  CheckedContext context;
  IEditController* ctrl = createController();
  ASSERT_NE(ctrl, nullptr);
  ASSERT_EQ(ctrl->vtbl->base.initialize(ctrl, context.unknown()), kResultOk);
  struct Case {
    int64_t claim;  // what tell reports (-1: the stream's true length)
    size_t holds;   // bytes the stream has
    tresult result;
  };
  const Case cases[] = {{int64_t{1} << 62, 24, kResultFalse},
                        {int64_t{1} << 40, 24, kResultFalse},
                        {int64_t{1} << 31, 4096, kResultFalse},
                        {-1, 100000, kResultOk},
                        {-1, 24, kResultOk}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.claim);
    std::vector<unsigned char> bytes = floatBytes({440, 2, 0.5f, 0, 0.75f, 0});
    bytes.resize(c.holds, 0);
    MemoryStream stream(bytes);
    if (c.claim >= 0) stream.tellOverride = c.claim;
    allocationsTrack(true);
    const tresult r = ctrl->vtbl->setComponentState(ctrl, stream.stream());
    const long allocations = allocationsCounted();
    allocationsTrack(false);
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(allocations, 0);
  }
  EXPECT_EQ(ctrl->vtbl->base.terminate(ctrl), kResultOk);
  EXPECT_EQ(ctrl->vtbl->unknown.release(ctrl), 0u);
}

}  // namespace
