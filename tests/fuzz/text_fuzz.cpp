// Value texts: getParamValueByString and the exported TCharToD with arbitrary
// zero-terminated UTF-16 text, getParamStringByValue with arbitrary doubles.
// Parsing and formatting are checked against the digit loops they are built
// from; every text written must end within the host's 128 units.
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/fuzz/fuzz_support.h"

using namespace vst3;

namespace {

using ParseFn = void (*)(const char16* text, double* value);

// Exactly 16 entries, since the index is a byte masked with 15. Digits outnumber the rest so that
// many texts parse far, while '+', space, 'e' and ',' are there to stop the parse early.
const char16 alphabet[16] = {u'0', u'1', u'2', u'5', u'7', u'9', u'.', u'-',
                             u'+', u' ', u'e', u',', u'0', u'3', u'8', u'.'};
const double specials[] = {0.0,
                           1.0,
                           0.5,
                           -0.0,
                           0.25,
                           -0.5,
                           1.5,
                           NAN,
                           INFINITY,
                           -INFINITY,
                           1e300,
                           -1e300,
                           5e-324,
                           -5e-324,
                           2.2250738585072014e-308,
                           0.5663233347786729,
                           1e6,
                           1e15,
                           1e16,
                           3.0,
                           1000.0};
const ParamID oddIds[] = {0, 0x72, 0x70, 0xFFFFFFFFu, 0x6a566fce, 0x6a566fcc, 0x691a44, 0x1000071};

// The products below must round exactly as in the code under test. 0.1 * 0.1 is slightly above the
// literal 0.01 in binary64, so writing 0.01 instead could change a last decimal.
constexpr double tenth = 0.1;
constexpr double hundredth = 0.1 * 0.1;

// Stops at the first unit that fits neither loop, with no error: "1e5" gives 1, "+5" and "" give
// 0. A lone "-" gives -0.0, which differs from 0 when bits are compared.
double referenceParse(const char16* s) {
  const bool negative = *s == u'-';
  if (negative) ++s;
  double v = 0;
  while (*s >= u'0' && *s <= u'9') v = v * 10 + (*s++ - u'0');
  if (*s == u'.') {
    ++s;
    double w = 1;
    while (*s >= u'0' && *s <= u'9') {
      // The weight is built by repeated multiplication, and the order of roundings is part of the
      // expected result. Dividing by a power of ten could differ in the last bit.
      w = w * tenth;
      v = v + (*s++ - u'0') * w;
    }
  }
  return negative ? -v : v;
}

// Two decimals, truncated, for a plain value that is finite and not huge.
std::u16string referenceFormat(double v) {
  std::u16string out;
  // NaN fails each comparison below and would reach the cast to int, which is undefined for it.
  if (std::isnan(v)) return u".00";
  // -0.0 is not below 0, so it shows as "0.00", while -0.001 keeps its sign and shows as "-0.00".
  if (v < 0) {
    out += u'-';
    v = -v;
  }
  if (v < 1) {
    out += u'0';
  } else {
    // Finds the first power of ten above v, then steps back to the leading digit. For 12.5, m
    // climbs to 100 and drops to 10, giving 1, then 2, and leaves 0.5 for the decimals. Infinity
    // would loop forever here, so callers must exclude it.
    double m = 10;
    while (v >= m) m = m * 10;
    m = m * tenth;
    while (m >= 1) {
      const double d = std::trunc(v / m);
      out += static_cast<char16>(u'0' + static_cast<int>(d));
      v = v - d * m;
      m = m * tenth;
    }
  }
  out += u'.';
  // Truncation acts on the rounded quotient: 0.3 / 0.1 is just below 3, so 0.3 shows as "0.29".
  const double d1 = std::trunc(v / tenth);
  out += static_cast<char16>(u'0' + static_cast<int>(d1));
  v = v - d1 * tenth;
  out += static_cast<char16>(u'0' + static_cast<int>(std::trunc(v / hundredth)));
  return out;
}

std::string narrow(const std::u16string& s) {
  std::string out;
  for (char16 c : s) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

}  // namespace

// Input is spent in a fixed order: the mode byte, any ID bytes, the number, then the text from
// what remains. Changing that order changes what existing inputs mean.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const ParseFn parse = reinterpret_cast<ParseFn>(fuzzSymbol("TCharToD"));
  FuzzInput in(data, size);
  const uint8_t mode = in.u8();
  const int which = mode & 7;
  const ParamID id = which < 6 ? sheet::params[which].id : which == 6 ? in.u32() : in.oneOf(oddIds);
  const int known = sheet::paramPosition(id);

  double normalized;
  switch ((mode >> 4) & 3) {
    case 1: normalized = in.u16() / 65535.0; break;
    case 2: normalized = in.oneOf(specials); break;
    default: normalized = in.f64(); break;
  }

  // The text, with its terminator, in a buffer of exactly its size.
  std::u16string units;
  // Stopping at 127 leaves room for the terminator in 128 units. Raw units may be zero, which ends
  // the text early for both parsers.
  while (!in.empty() && units.size() < 127)
    units += (mode & 8) ? alphabet[in.u8() & 15] : static_cast<char16>(in.u16());
  // A heap block lets AddressSanitizer report a read past the terminator. Both returns below must
  // free it.
  char16* text = static_cast<char16*>(std::malloc((units.size() + 1) * sizeof(char16)));
  units.copy(text, units.size());
  text[units.size()] = 0;
  const double parsed = referenceParse(text);

  if (parse) {
    double got = 12345.0;
    parse(text, &got);
    char detail[160];
    std::snprintf(detail, sizeof detail, "TCharToD(\"%s\") = %.17g, expected %.17g", narrow(text).c_str(), got, parsed);
    FUZZ_CHECK(std::bit_cast<uint64_t>(got) == std::bit_cast<uint64_t>(parsed), detail);
  }

  IEditController* e = fuzzCreateController();
  if (!e) {
    std::free(text);
    return 0;
  }
  FUZZ_CHECK(e->vtbl->base.initialize(e, fuzzHostContext()) == kResultOk);

  // A NaN with its own payload, which parsing cannot produce. It has to be compared as bits
  // because a NaN never equals itself.
  const double untouched = std::bit_cast<double>(uint64_t{0x7ff4dead0000beefu});
  double value = untouched;
  const tresult byString = e->vtbl->getParamValueByString(e, id, text, &value);
  if (known < 0) {
    FUZZ_CHECK(byString == kResultFalse);
    FUZZ_CHECK(std::bit_cast<uint64_t>(value) == std::bit_cast<uint64_t>(untouched), "value written for unknown ID");
  } else {
    FUZZ_CHECK(byString == kResultOk);
    const double want = e->vtbl->plainParamToNormalized(e, id, parsed);
    char detail[160];
    std::snprintf(detail, sizeof detail, "\"%s\" gave %.17g, expected %.17g", narrow(text).c_str(), value, want);
    FUZZ_CHECK(sameBits(value, want), detail);
  }

  char16 string[128];
  // Prefilled with a nonzero unit, so a terminator found later must have been written by the call.
  for (char16& c : string) c = 0xFFFF;
  const tresult byValue = e->vtbl->getParamStringByValue(e, id, normalized, string);
  if (known < 0) {
    FUZZ_CHECK(byValue == kResultFalse);
    for (char16 c : string) FUZZ_CHECK(c == 0xFFFF, "text written for unknown ID");
  } else {
    FUZZ_CHECK(byValue == kResultOk);
    size_t length = 0;
    while (length < 128 && string[length] != 0) ++length;
    FUZZ_CHECK(length < 128, "text not terminated within 128 units");
    const std::u16string shown(string, length);
    const double plain = e->vtbl->normalizedParamToPlain(e, id, normalized);
    // Infinite and huge values may show as the implementer chose; the rest
    // follow the digit loops exactly.
    if (std::isnan(plain) || std::fabs(plain) < 1e15) {
      for (char16 c : shown) FUZZ_CHECK(c == u'-' || c == u'.' || (c >= u'0' && c <= u'9'), narrow(shown).c_str());
      const std::u16string want = referenceFormat(plain);
      char detail[160];
      std::snprintf(detail, sizeof detail, "%.17g shows \"%s\", expected \"%s\"", plain, narrow(shown).c_str(),
                    narrow(want).c_str());
      FUZZ_CHECK(shown == want, detail);
    }
    // Eight units fit five integer digits, the point and two decimals, as in "12345.67".
    if (normalized >= 0 && normalized <= 1) FUZZ_CHECK(length <= 8, narrow(shown).c_str());
  }

  // Conversions for any ID must stay within the tables.
  (void)e->vtbl->normalizedParamToPlain(e, id, normalized);
  (void)e->vtbl->plainParamToNormalized(e, id, parsed);
  (void)e->vtbl->getParamNormalized(e, id);
  const tresult stored = e->vtbl->setParamNormalized(e, id, normalized);
  if (known < 0)
    FUZZ_CHECK(stored == kResultFalse);
  else if (!std::isnan(normalized))  // a NaN may be stored or refused
    FUZZ_CHECK(stored == kResultOk);

  FUZZ_CHECK(e->vtbl->base.terminate(e) == kResultOk);
  FUZZ_CHECK(e->vtbl->unknown.release(e) == 0);
  fuzzCheckContext();
  std::free(text);
  return 0;
}
