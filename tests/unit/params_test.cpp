/*
 * Pins the parameter table and the arithmetic on it. parameterMap turns a normalized value into a
 * plain one without clamping, parameterAdjust then brings the plain value into the record's range
 * and applies switch and integer rules, and parameterUnmap goes back from plain to normalized.
 * Cutoff follows a logarithmic curve and the other parameters are linear. Many results are
 * compared by bit pattern, so a change in the order of the floating-point operations can fail a
 * test.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "params/parameters.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Comparing patterns catches an error in the last place and tells 0.0 from -0.0, which == does
// not.
uint64_t bits(double v) { return std::bit_cast<uint64_t>(v); }

std::u16string text(const vst3::char16* s) { return std::u16string(s); }

TEST(ParameterTable, InfoRecordsAsShown) {
  struct Row {
    vst3::ParamID id;
    const char16_t* title;
    const char16_t* shortTitle;
    const char16_t* units;
    double defaultNormalized;
  };
  const Row rows[] = {
      {0x6a566fcd, u"Cutoff", u"Cutoff", u"Hz", 0.5663233347786729},
      {0x71, u"Q", u"Q", u"", 0.0},
      {0x691a45, u"Input coefficient", u"In coeff", u"", 1.0},
      {0x6c1b04, u"Lowpass coefficient", u"LP coeff", u"", 0.5},
      {0x62188e, u"Bandpass coefficient", u"BP coeff", u"", 0.5},
      {0x681a08, u"Highpass coefficient", u"HP coeff", u"", 0.5},
  };
  for (int k = 0; k < kParameterCount; ++k) {
    const vst3::ParameterInfo& info = parameterInfo[k];
    SCOPED_TRACE(k);
    EXPECT_EQ(info.id, rows[k].id);
    EXPECT_EQ(text(info.title), rows[k].title);
    EXPECT_EQ(text(info.shortTitle), rows[k].shortTitle);
    EXPECT_EQ(text(info.units), rows[k].units);
    EXPECT_EQ(info.stepCount, 0);
    EXPECT_EQ(bits(info.defaultNormalizedValue), bits(rows[k].defaultNormalized));
    EXPECT_EQ(info.unitId, 0);
    EXPECT_EQ(info.flags, vst3::kCanAutomate);
    // Text fields are zero after their terminator, to the end of the field.
    for (size_t u = text(info.title).size(); u < 128; ++u) ASSERT_EQ(info.title[u], 0);
    for (size_t u = text(info.units).size(); u < 128; ++u) ASSERT_EQ(info.units[u], 0);
    // The default normalized value is the image of the plain default.
    const ParameterData& data = parameterInData[parameterInfoToDataIndex[k]];
    // The record points back to its place in the info table, so the two tables must be changed
    // together.
    EXPECT_EQ(data.index, static_cast<uint64_t>(k));
    // For Cutoff this is ln(1000 / 20) / ln(20000 / 20), or 3.912 / 6.908, which gives 0.5663.
    EXPECT_EQ(bits(parameterUnmap(data, data.def)), bits(info.defaultNormalizedValue));
  }
  EXPECT_EQ(bits(parameterInfo[0].defaultNormalizedValue), 0x3FE21F521D3AC100u);
  // logRatio is the natural logarithm of maximum over minimum, ln(1000) for Cutoff.
  EXPECT_EQ(bits(parameterInData[0].logRatio), 0x401BA18A998FFFA0u);
}

TEST(ParameterTable, LookupById) {
  const vst3::ParamID ids[] = {kParamCutoff,       kParamQ, kParamInputCoeff, kParamLowpassCoeff, kParamBandpassCoeff,
                               kParamHighpassCoeff};
  for (int k = 0; k < kParameterCount; ++k) EXPECT_EQ(parameterIndexById(ids[k]), k);
  for (int k = 0; k < kParameterCount; ++k) EXPECT_EQ(parameterDataIndexById(ids[k]), k);
  // Includes the id just below Q's and the one just above Cutoff's, so a lookup that settles for
  // the nearest id fails.
  for (vst3::ParamID unknown : {0u, 1u, 0x70u, 0x6a566fceu, vst3::kNoParamId}) {
    EXPECT_EQ(parameterIndexById(unknown), -1);
    EXPECT_EQ(parameterDataIndexById(unknown), -1);
  }
}

TEST(ParameterMapping, WorkedValues) {
  struct Case {
    int position;
    double normalized;
    double plain;     // parameterMap
    double adjusted;  // parameterAdjust of that
  };
  // Cutoff at 0.5 is 20 * sqrt(1000) = 632.46, the geometric middle of its range. Q is linear: 1.5
  // maps to 0.5 + 1.5 * 9.5 = 14.75, outside the range, and only the adjustment brings it to 10.
  const Case cases[] = {
      {0, 0.0, 20.0, 20.0},
      {0, 0.5, 632.4555320336758, 632.4555320336758},
      {0, 0.5663233347786729, 999.9999999999999, 999.9999999999999},
      {1, 0.0, 0.5, 0.5},
      {1, 1.0, 10.0, 10.0},
      {1, 0.5, 5.25, 5.25},
      {1, 1.5, 14.75, 10.0},
      {1, -0.25, -1.875, 0.5},
      {2, 0.0, -1.0, -1.0},
      {2, 1.0, 1.0, 1.0},
      {3, 0.25, -0.5, -0.5},
      {4, -0.5, -2.0, -1.0},
      {5, 0.5, 0.0, 0.0},
      {5, 2.0, 3.0, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "position " << c.position << " normalized " << c.normalized);
    const ParameterData& r = parameterInData[c.position];
    const double plain = parameterMap(r, c.normalized);
    EXPECT_EQ(bits(plain), bits(c.plain));
    EXPECT_EQ(bits(parameterAdjust(r, plain)), bits(c.adjusted));
  }
  // The default Cutoff lands one rounding step below 1000 and narrows to 1000.
  EXPECT_EQ(static_cast<float>(parameterMap(parameterInData[0], 0.5663233347786729)), 1000.0f);
}

TEST(ParameterMapping, TopOfCutoffNarrowsTo20000) {
  const double plain = parameterMap(parameterInData[0], 1.0);
  // The curve's top may miss 20000 by rounding, hence the tolerance; after clamping and narrowing
  // to float it must be exact.
  EXPECT_NEAR(plain, 20000.0, 1e-9);
  EXPECT_EQ(static_cast<float>(parameterAdjust(parameterInData[0], plain)), 20000.0f);
}

TEST(ParameterMapping, NaNSurvivesAdjustForEveryParameter) {
  // Comparisons with NaN are false, so whether a clamp keeps it depends on how its comparisons are
  // written. Rewriting the clamp can turn NaN into one of the bounds.
  for (const ParameterData& r : parameterInData) EXPECT_TRUE(std::isnan(parameterAdjust(r, parameterMap(r, kNaN))));
}

TEST(ParameterMapping, UnmapInvertsMapWithinRounding) {
  for (const ParameterData& r : parameterInData)
    for (double n : {0.0, 0.1, 0.25, 0.5, 0.75, 0.9, 1.0}) EXPECT_NEAR(parameterUnmap(r, parameterMap(r, n)), n, 1e-15);
}

TEST(ParameterMapping, UnguardedCurveEnds) {
  // parameterUnmap does not check its input: the logarithm of zero gives minus infinity and that
  // of a negative value NaN. A caller that needs a finite result must pass a positive Cutoff.
  EXPECT_EQ(parameterUnmap(parameterInData[0], 0.0), -std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(parameterUnmap(parameterInData[0], -5.0)));
  EXPECT_EQ(parameterUnmap(parameterInData[0], 20.0), 0.0);
  EXPECT_EQ(parameterUnmap(parameterInData[0], 20000.0), 1.0);
  EXPECT_EQ(parameterUnmap(parameterInData[1], 5.24), 0.49894736842105264);
}

TEST(ParameterAdjust, SwitchAndIntegerRules) {
  // Wider than a 32-bit integer, so that the integer limits in the cases below come from the
  // conversion and not from the record's own range.
  const double big = 1e10;
  const ParameterData switchAndInteger = {0, -big, big, 0, kParameterSwitch | kParameterInteger, 0};
  const ParameterData otherSwitch = {0, -big, big, 0, kParameterSwitchAlt, 0};
  const ParameterData integer = {0, -big, big, 0, kParameterInteger, 0};
  const ParameterData narrowInteger = {0, -2.0, 2.0, 0, kParameterInteger, 0};
  struct Case {
    const ParameterData* record;
    double in, out;
  };
  // A switch is 1 from 0.5 upwards and 0 otherwise, NaN included, and it takes precedence over the
  // integer flag: 2.5 gives 1, not 3. Integers round halves away from zero, so -2.5 gives -3, and
  // 7.4 in a range up to 2 ends at 2.
  const Case cases[] = {
      {&switchAndInteger, 0.5, 1.0},  {&switchAndInteger, 0.49, 0.0},
      {&switchAndInteger, 2.5, 1.0},  {&switchAndInteger, -3.0, 0.0},
      {&switchAndInteger, kNaN, 0.0}, {&otherSwitch, 0.75, 1.0},
      {&integer, 0.49, 0.0},          {&integer, 0.5, 1.0},
      {&integer, -0.5, -1.0},         {&integer, 2.5, 3.0},
      {&integer, -2.5, -3.0},         {&integer, -0.0, 0.0},
      {&integer, 1e12, 2147483647.0}, {&integer, -1e12, -2147483648.0},
      {&narrowInteger, 7.4, 2.0},     {&narrowInteger, -7.4, -2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "in " << c.in << " flags " << c.record->flags);
    EXPECT_EQ(parameterAdjust(*c.record, c.in), c.out);
  }
  // Unlike a switch, an integer parameter passes NaN on, and this needs its own check because NaN
  // never equals an expected value.
  EXPECT_TRUE(std::isnan(parameterAdjust(integer, kNaN)));
}

TEST(ParameterAdjust, ClampsInfinities) {
  EXPECT_EQ(parameterAdjust(parameterInData[0], std::numeric_limits<double>::infinity()), 20000.0);
  EXPECT_EQ(parameterAdjust(parameterInData[1], -std::numeric_limits<double>::infinity()), 0.5);
}

}  // namespace
