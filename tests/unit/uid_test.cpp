/*
 * Pins down the byte layout of interface identifiers and the numeric result codes, both of which
 * differ between the plain and the COM-compatible convention. Identifiers are built from four
 * 32-bit words, turned into hex text and compared with known strings. Both conventions are tested
 * on every platform where they can be named explicitly, and the platform's own constants are then
 * checked against the one that kComCompatible selects.
 */
#include <gtest/gtest.h>

#include <string>

#include "vst3/types.h"
#include "vst3/uid.h"

namespace {

// Writes two uppercase digits per byte in memory order, high half first, so a mismatch shows which
// byte moved.
std::string hex(const vst3::Uid& id) {
  static const char digits[] = "0123456789ABCDEF";
  std::string s;
  for (unsigned char b : id.bytes) {
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

TEST(Identifiers, BothByteOrdersMatchTheInterfaceSheet) {
  using vst3::UidOrder;
  struct Case {
    uint32_t w1, w2, w3, w4;
    const char* plain;
    const char* com;
  };
  // COM order reverses the bytes of the first word and of each half of the second, and leaves the
  // last two words alone: E831FF31 becomes 31FF31E8 and F2D54301 becomes D5F20143.
  const Case cases[] = {
      {0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802, "E831FF31F2D54301928EBBEE25697802",
       "31FF31E8D5F20143928EBBEE25697802"},
      {0x00000000, 0x00000000, 0xC0000000, 0x00000046, "0000000000000000C000000000000046",
       "0000000000000000C000000000000046"},
      {0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F, "7A4D811C52114A1FAED9D2EE0B43BF9F",
       "1C814D7A11521F4AAED9D2EE0B43BF9F"},
      {0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5, "DF0FF9F749B74669B63AB7327ADBF5E5",
       "F7F90FDFB7496946B63AB7327ADBF5E5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hex(vst3::uidFromWords(c.w1, c.w2, c.w3, c.w4, UidOrder::plain)), c.plain);
    EXPECT_EQ(hex(vst3::uidFromWords(c.w1, c.w2, c.w3, c.w4, UidOrder::com)), c.com);
  }
}

TEST(Identifiers, PlatformConstantsUseThePlatformOrder) {
  const char* expected = vst3::kComCompatible ? "993F0442DAB73C45A569E79D9AAEC33D" : "42043F99B7DA453CA569E79D9AAEC33D";
  EXPECT_EQ(hex(vst3::iidIAudioProcessor), expected);
  EXPECT_TRUE(vst3::uidEquals(vst3::iidIComponent.bytes, vst3::iidIComponent));
  EXPECT_FALSE(vst3::uidEquals(vst3::iidIComponent.bytes, vst3::iidIEditController));
  // A null pointer must compare as unequal rather than be read.
  EXPECT_FALSE(vst3::uidEquals(nullptr, vst3::iidFUnknown));
}

TEST(ResultCodes, PerPlatformNumbers) {
  EXPECT_EQ(vst3::kResultCodesPlain.noInterface, -1);
  EXPECT_EQ(vst3::kResultCodesPlain.invalidArgument, 2);
  EXPECT_EQ(vst3::kResultCodesPlain.notImplemented, 3);
  EXPECT_EQ(vst3::kResultCodesPlain.outOfMemory, 6);
  // These codes have the top bit set and are negative as signed numbers, so they are compared as
  // unsigned.
  EXPECT_EQ(static_cast<uint32_t>(vst3::kResultCodesCom.noInterface), 0x80004002u);
  EXPECT_EQ(static_cast<uint32_t>(vst3::kResultCodesCom.invalidArgument), 0x80070057u);
  EXPECT_EQ(static_cast<uint32_t>(vst3::kResultCodesCom.notImplemented), 0x80004001u);
  EXPECT_EQ(static_cast<uint32_t>(vst3::kResultCodesCom.outOfMemory), 0x8007000Eu);
  EXPECT_EQ(vst3::kResultOk, 0);
  EXPECT_EQ(vst3::kResultFalse, 1);
  EXPECT_EQ(vst3::kNoInterface, vst3::kComCompatible ? vst3::kResultCodesCom.noInterface : -1);
}

}  // namespace
