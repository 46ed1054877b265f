// The LV2 library and the allocator: run never allocates or frees, whatever
// it is given; instantiate makes the instance's one allocation and returns
// null when that fails.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/allocation/counting_allocator.h"
#include "tests/lv2/lv2_host.h"

namespace {

TEST(Lv2Allocation, OneAllocationPerInstanceAndNullWhenItFails) {
  const LV2_Descriptor* d = lv2Descriptor();
  ASSERT_NE(d, nullptr);
  const std::string bundle = lv2BundlePath() + "/";
  const LV2_Feature* const features[] = {nullptr};
  // Everything the test itself needs is built by now, and the assertions wait until tracking is
  // off, so the count holds just what instantiate does.
  allocationsTrack(true);
  LV2_Handle handle = d->instantiate(d, 48000.0, bundle.c_str(), features);
  const long allocations = allocationsCounted();
  allocationsTrack(false);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(allocations, 1);
  // Tracking restarts from zero, and free counts like malloc, so releasing the instance's single
  // block gives exactly 1.
  allocationsTrack(true);
  d->cleanup(handle);
  const long frees = allocationsCounted();
  allocationsTrack(false);
  EXPECT_EQ(frees, 1);

  allocationsFailNext(1);
  handle = d->instantiate(d, 48000.0, bundle.c_str(), features);
  // Drops a failure that instantiate did not use up, which would otherwise hit the next allocation
  // of the test framework.
  allocationsFailNext(0);
  EXPECT_EQ(handle, nullptr);
  if (handle) d->cleanup(handle);
}

TEST(Lv2Allocation, RunAllocatesNothing) {
  Lv2Instance plugin;
  ASSERT_TRUE(plugin.create(48000.0, false));
  // Both buffers exist before tracking starts, since building a vector allocates.
  std::vector<float> in(512, 0.25f), out(512);
  in[0] = 1.0f;
  const Lv2Values settings[] = {
      {1000.0f, 0.70710677f, 0.0f, 1.0f, 0.0f, 0.0f},  // a change of every value but the cutoff
      {1000.0f, 0.70710677f, 0.0f, 1.0f, 0.0f, 0.0f},  // none
      {NAN, INFINITY, -INFINITY, 1e38f, 1e-40f, -0.0f},
      {250.0f, 9.5f, -1.0f, 0.5f, 0.25f, -0.75f},
  };
  allocationsTrack(true);
  plugin.run(in.data(), out.data(), 64);  // before activation
  plugin.activate();
  for (const Lv2Values& values : settings) {
    plugin.controls = values;
    plugin.run(in.data(), out.data(), 512);
    plugin.run(in.data(), out.data(), 1);
    // Empty, in-place and null-buffer blocks follow the ordinary ones: a missing buffer on either
    // side must not lead run to allocate a substitute.
    plugin.run(nullptr, nullptr, 0);
    plugin.run(out.data(), out.data(), 100);
    plugin.run(nullptr, out.data(), 100);
    plugin.run(in.data(), nullptr, 100);
  }
  plugin.deactivate();
  plugin.activate();
  plugin.run(in.data(), out.data(), 333);
  // One count covers the block before activation, the 24 in the loop and the restart.
  const long calls = allocationsCounted();
  allocationsTrack(false);
  EXPECT_EQ(calls, 0);
}

}  // namespace
