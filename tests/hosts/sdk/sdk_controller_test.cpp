// The edit controller seen through the VST 3 SDK's own interface headers: the
// parameter list, value texts, parsing and conversions.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "sdk_checks.h"

using namespace sdktest;

namespace {

// Reads the defaults before anything is set, because the setParamNormalized calls near the end
// change the controller's values.
TEST(SdkController, DescribesParametersAndTheirTexts) {
  REQUIRE_MODULE();
  Steinberg::Vst::HostApplication host;
  Pair p = create(module.factory);
  ASSERT_NO_FATAL_FAILURE(initializeBoth(p, &host));

  const char16_t* shortTitles[6] = {u"Cutoff", u"Q", u"In coeff", u"LP coeff", u"BP coeff", u"HP coeff"};
  const double defaults[6] = {ref::cutoffDefaultNormalized, 0.0, 1.0, 0.5, 0.5, 0.5};
  ASSERT_EQ(p.controller->getParameterCount(), 6);
  for (int32 i = 0; i < 6; ++i) {
    ParameterInfo info;
    // Filler makes a field the controller leaves unwritten differ from what is expected.
    fillFF(&info);
    ASSERT_EQ(p.controller->getParameterInfo(i, info), kResultOk);
    SCOPED_TRACE(ref::paramTitles[i]);
    EXPECT_EQ(info.id, ref::paramIds[i]);
    // Widened character by character, which is right for ASCII titles only.
    const std::string t = ref::paramTitles[i];
    expectWide(info.title, 128, std::u16string(t.begin(), t.end()), true);
    expectWide(info.shortTitle, 128, shortTitles[i], true);
    expectWide(info.units, 128, i == 0 ? u"Hz" : u"", true);
    EXPECT_EQ(info.stepCount, 0);
    // Comparing bits also tells 0.0 from -0.0, which == does not.
    EXPECT_EQ(std::bit_cast<uint64_t>(info.defaultNormalizedValue), std::bit_cast<uint64_t>(defaults[i]));
    EXPECT_EQ(info.unitId, 0);
    EXPECT_EQ(info.flags, ParameterInfo::kCanAutomate);
    EXPECT_EQ(std::bit_cast<uint64_t>(p.controller->getParamNormalized(info.id)), std::bit_cast<uint64_t>(defaults[i]));
  }
  // Index 6 is one past the last parameter. The filler surviving in the id shows that the refused
  // call did not write it.
  ParameterInfo untouched;
  fillFF(&untouched);
  EXPECT_EQ(p.controller->getParameterInfo(6, untouched), kResultFalse);
  EXPECT_EQ(untouched.id, 0xFFFFFFFFu);

  struct TextCase {
    int position;
    double normalized;
    const char16_t* text;
  };
  // The texts are not rounded plain values: Q at 0.5 is 5.25 below, yet its text is 5.24.
  const TextCase texts[] = {
      {0, 0.0, u"20.00"}, {0, 1.0, u"19999.99"}, {0, ref::cutoffDefaultNormalized, u"999.99"},
      {1, 0.0, u"0.50"},  {1, 0.5, u"5.24"},     {2, 0.25, u"-0.50"},
      {3, 0.5, u"0.00"},  {5, 1.0, u"1.00"},
  };
  for (const TextCase& c : texts) {
    String128 s;
    // With no zeros in the buffer beforehand, the terminator that wide stops at has to come from
    // the call.
    std::memset(s, 0xFF, sizeof s);
    ASSERT_EQ(p.controller->getParamStringByValue(ref::paramIds[c.position], c.normalized, s), kResultOk);
    EXPECT_EQ(wide(s), std::u16string(c.text)) << ref::paramTitles[c.position] << " " << c.normalized;
  }
  struct ParseCase {
    int position;
    const char16_t* text;
    double normalized;
  };
  // Parsing a shown text need not give back the value it came from: Q runs from 0.5 in steps of
  // 9.5 per unit, so 5.24 gives (5.24 - 0.5) / 9.5 = 0.4989..., not 0.5.
  const ParseCase parses[] = {
      {0, u"1000", ref::cutoffDefaultNormalized},
      {0, u"20000", 1.0},
      {2, u"-0.5", 0.25},
      {1, u"5.24", 0.49894736842105264},
  };
  for (const ParseCase& c : parses) {
    TChar text[128] = {};
    // copy adds no terminator; stopping at 127 units leaves the last zero in place.
    std::u16string(c.text).copy(text, 127);
    // Outside 0 to 1, so a call that reports success without writing a value fails the comparison.
    ParamValue v = -7.0;
    ASSERT_EQ(p.controller->getParamValueByString(ref::paramIds[c.position], text, v), kResultOk);
    EXPECT_EQ(std::bit_cast<uint64_t>(v), std::bit_cast<uint64_t>(c.normalized)) << ref::paramTitles[c.position];
  }
  String128 s = {};
  EXPECT_EQ(p.controller->getParamStringByValue(12345, 0.5, s), kResultFalse);

  EXPECT_EQ(p.controller->normalizedParamToPlain(ref::paramIds[1], 0.5), 5.25);
  EXPECT_EQ(p.controller->normalizedParamToPlain(ref::paramIds[0], 0.0), 20.0);
  EXPECT_EQ(p.controller->plainParamToNormalized(ref::paramIds[2], -0.5), 0.25);
  // A value out of range is accepted and clamped, 1.5 to 1.0, whereas an unknown id is refused.
  EXPECT_EQ(p.controller->setParamNormalized(ref::paramIds[1], 1.5), kResultOk);
  EXPECT_EQ(p.controller->getParamNormalized(ref::paramIds[1]), 1.0);
  EXPECT_EQ(p.controller->setParamNormalized(12345, 0.5), kResultFalse);
  EXPECT_EQ(p.controller->createView(ViewType::kEditor), nullptr);
  // The host context is still alive here, as it must be until both objects have terminated.
  destroy(&p);
}

}  // namespace
