// The LV2 library against the fixed coefficient bits of the host tests'
// reference filter, which shares nothing with the product's code: the same
// numbers on every architecture (x86-64 here, aarch64 under qemu) and with
// either format.
#include <gtest/gtest.h>

#include <vector>

#include "filter_reference.h"
#include "tests/lv2/lv2_host.h"

namespace {

TEST(Lv2Reference, OutputMatchesTheReferenceFilterToTheBit) {
  const ref::Setting settings[] = {ref::passthrough48k(), ref::passthrough44k(), ref::lowpass48k(),
                                   ref::highpass48k(), ref::clamp32k()};
  const std::vector<float> in = ref::testSignal(4096);
  for (const ref::Setting& s : settings) {
    for (const uint32_t block : {1u, 64u, 1000u, 4096u}) {
      Lv2Instance plugin;
      ASSERT_TRUE(plugin.create(s.sampleRate)) << s.name;
      for (int k = 0; k < kLv2Controls; ++k) plugin.controls[k] = s.plain[k];
      std::vector<float> out(in.size(), -5.0f);
      for (uint32_t start = 0; start < in.size(); start += block)
        plugin.run(in.data() + start, out.data() + start, std::min<uint32_t>(block, in.size() - start));
      const std::vector<float> want = ref::render(s.coeffs, in);
      EXPECT_EQ(ref::firstDifference(out.data(), want.data(), in.size()), -1) << s.name << ", block " << block;
    }
  }
}

}  // namespace
