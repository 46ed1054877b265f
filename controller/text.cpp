// Value text: plain values shown with two truncated decimals, and typed text
// parsed back. Both use their own digit loops in double precision, so the
// texts do not depend on a locale or a library's rounding.
#include "controller/controller.h"

namespace {

using vst3::char16;

constexpr double ten = 10.0;
constexpr double oneTenth = 0.1;
// The product 0.1 * 0.1 as a double, one unit above the double nearest 1/100.
constexpr double oneHundredth = oneTenth * oneTenth;

// A String128 holds 127 units and its terminator: a sign, the integer digits,
// the point and two decimals leave room for 123 integer digits.
constexpr int maxIntegerDigits = 123;

bool isDigit(char16 c) { return c >= u'0' && c <= u'9'; }

// The digit of a quotient, truncated. Clamped so that a NaN, or an inexact
// power of ten far beyond the parameter ranges, still writes a digit.
int digitOf(double quotient) {
  if (!(quotient >= 1.0)) return 0;
  if (quotient >= 9.0) return 9;
  return static_cast<int>(quotient);
}

// Writes the text of a plain value; returns the number of units before the
// terminator. Infinity, and values with more than maxIntegerDigits integer
// digits, show as "inf" after their sign.
int formatPlain(double v, char16* out) {
  int n = 0;
  if (v < 0) {
    out[n++] = u'-';
    v = -v;
  }
  if (v < 1) {
    out[n++] = u'0';
  } else if (v >= 1) {
    // m ends as the first power of ten above v, within a bounded search.
    double m = 1;
    m = m * ten;
    int digits = 1;
    while (v >= m) {
      if (digits == maxIntegerDigits) {
        out[n++] = u'i';
        out[n++] = u'n';
        out[n++] = u'f';
        out[n] = 0;
        return n;
      }
      m = m * ten;
      digits += 1;
    }
    m = m * oneTenth;
    while (m >= 1) {
      const int d = digitOf(v / m);
      out[n++] = static_cast<char16>(u'0' + d);
      v = v - d * m;
      m = m * oneTenth;
    }
  }
  // A NaN meets neither test above and shows only the point and zeros.
  out[n++] = u'.';
  const int d1 = digitOf(v / oneTenth);
  out[n++] = static_cast<char16>(u'0' + d1);
  v = v - d1 * oneTenth;
  const int d2 = digitOf(v / oneHundredth);
  out[n++] = static_cast<char16>(u'0' + d2);
  out[n] = 0;
  return n;
}

}  // namespace

// Every fraction digit counts, each weight a rounded product of 0.1.
VST3_EXPORT_POSIX void TCharToD(const char16* text, double* value) {
  if (!text || !value) return;
  const bool negative = *text == u'-';
  if (negative) ++text;
  double v = 0;
  for (; isDigit(*text); ++text) v = v * ten + static_cast<double>(*text - u'0');
  if (*text == u'.') {
    ++text;
    double w = 1;
    for (; isDigit(*text); ++text) {
      w = w * oneTenth;
      v = v + static_cast<double>(*text - u'0') * w;
    }
  }
  *value = negative ? -v : v;
}

// The plain value on the curve, unclamped, as normalizedParamToPlain gives it.
vst3::tresult controllerGetParamStringByValue(vst3::IEditController*, vst3::ParamID id,
                                              vst3::ParamValue valueNormalized, char16* string) {
  const int k = parameterDataIndexById(id);
  if (k < 0) return vst3::kResultFalse;
  if (!string) return vst3::kInvalidArgument;
  formatPlain(parameterMap(parameterInData[k], valueNormalized), string);
  return vst3::kResultOk;
}

// Any text is accepted; one that is no number reads as 0.
vst3::tresult controllerGetParamValueByString(vst3::IEditController*, vst3::ParamID id, char16* string,
                                              vst3::ParamValue* valueNormalized) {
  const int k = parameterDataIndexById(id);
  if (k < 0) return vst3::kResultFalse;
  if (!string || !valueNormalized) return vst3::kInvalidArgument;
  double plain = 0;
  TCharToD(string, &plain);
  *valueNormalized = parameterUnmap(parameterInData[k], plain);
  return vst3::kResultOk;
}
