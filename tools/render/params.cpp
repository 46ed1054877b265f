/*
 * Turns numbers and ranges into text for help and messages, either exactly (numberText) or rounded
 * to six digits (shortText).
 */
#include "tools/render/params.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

std::string numberText(double value) {
  char text[32];
  // Whole numbers skip the loop below, where one digit would already turn 1000 into "1e+03".
  if (value == std::trunc(value) && std::fabs(value) < 1e15) {
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
  }
  // 0.707 is tried as 0.7, 0.71, then 0.707; 17 digits are enough for any double.
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  return text;
}

std::string shortText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

std::string rangeText(const ParamOption& option) {
  return numberText(option.min) + " to " + numberText(option.max) +
         (*option.unit ? std::string(" ") + option.unit : "");
}
