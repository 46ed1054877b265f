// The module's numbers must not depend on how the host left the x87 unit:
// Windows programs run it at 53-bit precision, mingw-built programs (like this
// test) and Linux ones at 64-bit.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/module/controller_host.h"

namespace {

#if defined(__x86_64__)
uint16_t x87ControlWord() {
  uint16_t word;
  __asm__ volatile("fnstcw %0" : "=m"(word));
  return word;
}
void setX87ControlWord(uint16_t word) { __asm__ volatile("fldcw %0" : : "m"(word)); }

TEST_F(ControllerFixture, CutoffCurveDoesNotDependOnX87Precision) {
  const sheet::ParamFacts& facts = sheet::params[sheet::pCutoff];
  const vst3::ParamID cutoff = facts.id;
  constexpr int points = 4000;
  const uint16_t saved = x87ControlWord();
  std::vector<uint64_t> results[2];
  const uint16_t words[2] = {0x37F, 0x27F};  // 64-bit, 53-bit precision; all exceptions masked
  for (int k = 0; k < 2; ++k) {
    setX87ControlWord(words[k]);
    for (int i = 0; i <= points; ++i) {
      results[k].push_back(bitsOf(ctrl->vtbl->normalizedParamToPlain(ctrl, cutoff, double(i) / points)));
      results[k].push_back(
          bitsOf(ctrl->vtbl->plainParamToNormalized(ctrl, cutoff, facts.min + i * ((facts.max - facts.min) / points))));
    }
  }
  setX87ControlWord(saved);
  int differing = 0;
  for (size_t i = 0; i < results[0].size(); ++i) {
    if (results[0][i] == results[1][i]) continue;
    if (differing++ == 0)
      ADD_FAILURE() << (i % 2 ? "plainParamToNormalized" : "normalizedParamToPlain") << " point " << i / 2
                    << " differs between x87 precisions";
  }
  EXPECT_EQ(differing, 0);
}
#endif

}  // namespace
