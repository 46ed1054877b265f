// Value texts as the host shows them, and typed text parsed back, through the
// controller's table and through the module's exported TCharToD.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/module/controller_host.h"

using namespace vst3;

namespace {

constexpr ParamID cutoff = sheet::idCutoff, q = sheet::idQ, inCoeff = sheet::idInput, lpCoeff = sheet::idLowpass,
                  bpCoeff = sheet::idBandpass, hpCoeff = sheet::idHighpass;
constexpr ParamID unknownIds[] = {0, 0x70, 0x6a566fce, 0xFFFFFFFF};

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// The host's String128 with two guard units after it.
struct HostString {
  // A String128 is 128 units long, so units 128 and 129 lie past what the controller may write.
  char16 units[130];
  // No unit starts as zero, so text() finds an end only if the call wrote a terminator.
  HostString() { std::fill(std::begin(units), std::end(units), char16(0xFFFF)); }
  std::u16string text() const { return std::u16string(units); }
};

using ControllerText = ControllerFixture;

// A normalized value goes in and the text of its plain value is expected back.
struct TextCase {
  const char* what;
  ParamID id;
  double normalized;
  const char16_t* text;
};

// Q is linear, 0.5 + 9.5 * normalized, and a coefficient is 2 * normalized - 1; cutoff is 20 *
// 1000^normalized. So Q at 0.5 is 5.25: after 5 and two tenths slightly less than 0.05 remains,
// which holds only four hundredths of the slightly heavy weight, and the text is 5.24. Nothing is
// rounded up or clamped on the way.
const TextCase textCases[] = {
    {"cutoff 0", cutoff, 0.0, u"20.00"},
    {"cutoff 1", cutoff, 1.0, u"19999.99"},
    {"cutoff default", cutoff, 0.5663233347786729, u"999.99"},
    {"q 0", q, 0.0, u"0.50"},
    {"q 1", q, 1.0, u"10.00"},
    {"q half is 5.25, truncated", q, 0.5, u"5.24"},
    {"in 0", inCoeff, 0.0, u"-1.00"},
    {"lp quarter", lpCoeff, 0.25, u"-0.50"},
    {"bp half is plain 0", bpCoeff, 0.5, u"0.00"},
    {"hp 1", hpCoeff, 1.0, u"1.00"},
    // The hundredth's weight is 0.1 * 0.1, a little above 1/100.
    {"plain 1.26", q, 0.08, u"1.25"},
    {"plain 0.26", hpCoeff, 0.63, u"0.25"},
    {"plain -0.004", inCoeff, 0.498, u"-0.00"},
    {"plain 1000", lpCoeff, 500.5, u"1000.00"},
    {"unclamped, 14.75 truncated", q, 1.5, u"14.74"},
    {"NaN cutoff", cutoff, nan, u".00"},
    {"NaN q", q, nan, u".00"},
    {"NaN coefficient", hpCoeff, nan, u".00"},
    // Too large for the string, or infinite: a short text after the sign.
    {"coefficient +inf", inCoeff, inf, u"inf"},
    {"coefficient -inf", inCoeff, -inf, u"-inf"},
    {"huge", bpCoeff, 1e300, u"inf"},
    {"huge negative", bpCoeff, -1e300, u"-inf"},
    {"124 integer digits", hpCoeff, -5e123, u"-inf"},
    {"cutoff overflows exp", cutoff, 1000.0, u"inf"},
    {"cutoff -inf is plain 0", cutoff, -inf, u"0.00"},
};

TEST_F(ControllerText, ShowsPlainValuesWithTwoTruncatedDecimals) {
  for (const TextCase& c : textCases) {
    SCOPED_TRACE(c.what);
    HostString s;
    ASSERT_EQ(ctrl->vtbl->getParamStringByValue(ctrl, c.id, c.normalized, s.units), kResultOk);
    EXPECT_EQ(s.text(), c.text);
    // The first guard unit must keep its fill even when the text is long or the value is infinite.
    EXPECT_EQ(s.units[128], 0xFFFF);
  }
}

TEST_F(ControllerText, TheLongestTextFillsTheStringExactly) {
  // Plain about -5e122: a sign, 123 integer digits, the point and two decimals.
  HostString s;
  // The coefficient curve doubles this to about -5e122. Sign, 123 digits, point and two decimals
  // make 127 units, which leaves exactly one for the terminator.
  ASSERT_EQ(ctrl->vtbl->getParamStringByValue(ctrl, lpCoeff, -2.5e122, s.units), kResultOk);
  EXPECT_EQ(s.units[0], u'-');
  // A leading zero would mean the number has fewer real digits than the string has room for.
  EXPECT_NE(s.units[1], u'0');
  // Units 1 to 123 are the integer digits; the assertion stops at the first wrong one and prints
  // its position.
  for (int i = 1; i < 124; ++i) ASSERT_TRUE(s.units[i] >= u'0' && s.units[i] <= u'9') << i;
  EXPECT_EQ(s.units[124], u'.');
  EXPECT_TRUE(s.units[125] >= u'0' && s.units[125] <= u'9');
  EXPECT_TRUE(s.units[126] >= u'0' && s.units[126] <= u'9');
  // The terminator takes the last unit of the String128, and the guard after it stays as it was.
  EXPECT_EQ(s.units[127], 0);
  EXPECT_EQ(s.units[128], 0xFFFF);
}

TEST_F(ControllerText, RefusesUnknownIdsAndNullPlaces) {
  for (ParamID id : unknownIds) {
    SCOPED_TRACE(id);
    HostString s;
    EXPECT_EQ(ctrl->vtbl->getParamStringByValue(ctrl, id, 0.5, s.units), kResultFalse);
    // An unknown id must not even write an empty string, so all 130 units are checked.
    for (char16 unit : s.units) ASSERT_EQ(unit, 0xFFFF);
    char16 text[] = u"5";
    double value = 42.0;
    EXPECT_EQ(ctrl->vtbl->getParamValueByString(ctrl, id, text, &value), kResultFalse);
    EXPECT_EQ(bitsOf(value), bitsOf(42.0));
  }
  // With a known id a null place is an invalid argument, a different answer from the kResultFalse
  // of an unknown id.
  EXPECT_EQ(ctrl->vtbl->getParamStringByValue(ctrl, q, 0.5, nullptr), kInvalidArgument);
  char16 text[] = u"5";
  double value = 42.0;
  EXPECT_EQ(ctrl->vtbl->getParamValueByString(ctrl, q, nullptr, &value), kInvalidArgument);
  EXPECT_EQ(bitsOf(value), bitsOf(42.0));
  EXPECT_EQ(ctrl->vtbl->getParamValueByString(ctrl, q, text, nullptr), kInvalidArgument);
}

#if !defined(_WIN32)
// The parser is exported on Linux and macOS only (the Windows export table is
// checked by ModuleTables.WindowsExportsAndImports).
// Text against the exact double it parses to.
struct ParseCase {
  const char16_t* text;
  double value;
};

const ParseCase parseCases[] = {
    {u"1000", 1000.0},
    {u"-0.5", -0.5},
    {u"12.345", 12.345},  // every fraction digit counts
    {u".5", 0.5},
    {u"5.", 5.0},
    {u"007.50", 7.5},
    {u"1000 Hz", 1000.0},
    {u"1e3", 1.0},
    {u"5,5", 5.0},
    {u" 5", 0.0},
    {u"+5", 0.0},
    {u"abc", 0.0},
    {u"", 0.0},
    {u"-", -0.0},
    {u"1.2.3", 1.2},
    // The weights are rounded products of 0.1, not the nearest double.
    {u"0.3", 0.30000000000000004},
    // Only U+0030 to U+0039 are digits, whatever a unit's low byte.
    {u"1\u0131", 1.0},
    {u"\u0135", 0.0},
    {u"\uFF15", 0.0},
    {u"\uFF10", 0.0},
    {u"\u0660", 0.0},
    {u"5\u012E5", 5.0},
    {u"\u012D5", 0.0},
    {u"-\u0137", -0.0},
    {u"2.\u0139", 2.0},
};

TEST(ControllerParser, TCharToDIsExportedAndReadsOnlyItsDigits) {
  using Parser = void (*)(const char16*, double*);
  // The export is called directly by its symbol, with no controller or parameter curve involved.
  auto parse = reinterpret_cast<Parser>(moduleSymbol(testModule(), "TCharToD"));
  ASSERT_NE(parse, nullptr);
  for (size_t i = 0; i < std::size(parseCases); ++i) {
    SCOPED_TRACE(i);
    // 42 is the result of no case, so a call that stores nothing fails the comparison.
    double value = 42.0;
    parse(reinterpret_cast<const char16*>(parseCases[i].text), &value);
    // Comparing bits tells -0.0 from 0.0, which == would not; "-" must keep its sign.
    EXPECT_EQ(bitsOf(value), bitsOf(parseCases[i].value)) << value;
  }
  // This is 10^400, above the largest double (about 1.8e308), so the digits must run over into
  // infinity.
  const std::u16string many = u"1" + std::u16string(400, u'0');
  double value = 42.0;
  parse(reinterpret_cast<const char16*>(many.c_str()), &value);
  EXPECT_EQ(value, inf);
  // Nothing to read or nowhere to store: nothing happens.
  parse(nullptr, &value);
  EXPECT_EQ(value, inf);
  parse(reinterpret_cast<const char16*>(u"5"), nullptr);
}
#endif

struct TypedCase {
  const char* what;
  ParamID id;
  const char16_t* text;
  double normalized;
};

// The text is parsed to a plain value and then put through the inverse curve without clamping. For
// Q, "5.24" gives (5.24 - 0.5) / 9.5 = 0.4989, and " 5" parses as 0 and gives -0.5 / 9.5 =
// -0.0526. For cutoff, "abc" also parses as 0, whose logarithm is -infinity. The call still
// answers kResultOk.
const TypedCase typedCases[] = {
    {"cutoff 1000", cutoff, u"1000", 0.5663233347786729},
    {"cutoff 20", cutoff, u"20", 0.0},
    {"cutoff 20000", cutoff, u"20000", 1.0},
    {"cutoff with unit", cutoff, u"1000 Hz", 0.5663233347786729},
    {"cutoff not a number", cutoff, u"abc", -inf},
    {"coefficient -0.5", lpCoeff, u"-0.5", 0.25},
    {"coefficient 1e3", hpCoeff, u"1e3", 1.0},
    {"q 5.24", q, u"5.24", 0.49894736842105264},
    {"q leading space", q, u" 5", -0.05263157894736842},
    {"q 10", q, u"10", 1.0},
    {"q above range", q, u"14.75", 1.5},
};

TEST_F(ControllerText, ParsesTypedValues) {
  for (const TypedCase& c : typedCases) {
    SCOPED_TRACE(c.what);
    // The table's text is const and the method takes a writable pointer, so each case hands over
    // its own copy.
    std::u16string text = c.text;
    double value = 42.0;
    ASSERT_EQ(ctrl->vtbl->getParamValueByString(ctrl, c.id, text.data(), &value), kResultOk);
    EXPECT_EQ(bitsOf(value), bitsOf(c.normalized)) << value;
  }
  char16 negative[] = u"-5";
  double value = 42.0;
  ASSERT_EQ(ctrl->vtbl->getParamValueByString(ctrl, cutoff, negative, &value), kResultOk);
  // A negative frequency has no logarithm. The bits of a NaN are not fixed, so only its being one
  // is checked.
  EXPECT_TRUE(std::isnan(value));
}

}  // namespace
