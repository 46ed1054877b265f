// The plug-in's six parameters as quillrender names them on its command line.
#pragma once

#include <array>
#include <string>

#include "tools/sheet/product_sheet.h"

struct ParamOption {
  const char* option;   // command-line name, also used in --automate
  const char* title;    // the controller's parameter title
  const char* unit;     // for help and messages
  const char* metavar;  // value placeholder in --help
  double min, max, def;
  const char* help;
};

// The title, unit, range and default come from the product sheet.
constexpr ParamOption paramOption(int position, const char* option, const char* metavar, const char* help) {
  const sheet::ParamFacts& p = sheet::params[position];
  return {option, p.title, p.units, metavar, p.min, p.max, p.def, help};
}

inline constexpr std::array<ParamOption, sheet::paramCount> paramOptions = {{
    paramOption(sheet::pCutoff, "cutoff", "HZ", "cutoff frequency"),
    paramOption(sheet::pQ, "q", "Q", "resonance (quality factor)"),
    paramOption(sheet::pInput, "input", "X", "weight of the dry input in the output"),
    paramOption(sheet::pLowpass, "lowpass", "L", "weight of the lowpass output"),
    paramOption(sheet::pBandpass, "bandpass", "B", "weight of the bandpass output"),
    paramOption(sheet::pHighpass, "highpass", "H", "weight of the highpass output"),
}};

// Index into paramOptions of a command-line name, or -1.
inline int paramIndex(const std::string& option) {
  for (size_t i = 0; i < paramOptions.size(); ++i)
    if (option == paramOptions[i].option) return static_cast<int>(i);
  return -1;
}

// "20 to 20000 Hz"
std::string rangeText(const ParamOption& option);
// Six significant digits, for display: "1000" for 999.9999999999999.
std::string shortText(double value);
// Shortest text that reads back as the same double, e.g. "1000", "0.707".
std::string numberText(double value);
