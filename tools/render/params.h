// The plug-in's six parameters as quillrender names them on its command line.
#pragma once

#include <array>
#include <string>

struct ParamOption {
  const char* option;   // command-line name, also used in --automate
  const char* title;    // the controller's parameter title
  const char* unit;     // for help and messages
  const char* metavar;  // value placeholder in --help
  double min, max, def;
  const char* help;
};

inline constexpr std::array<ParamOption, 6> paramOptions = {{
    {"cutoff", "Cutoff", "Hz", "HZ", 20.0, 20000.0, 1000.0, "cutoff frequency"},
    {"q", "Q", "", "Q", 0.5, 10.0, 0.5, "resonance (quality factor)"},
    {"input", "Input coefficient", "", "X", -1.0, 1.0, 1.0, "weight of the dry input in the output"},
    {"lowpass", "Lowpass coefficient", "", "L", -1.0, 1.0, 0.0, "weight of the lowpass output"},
    {"bandpass", "Bandpass coefficient", "", "B", -1.0, 1.0, 0.0, "weight of the bandpass output"},
    {"highpass", "Highpass coefficient", "", "H", -1.0, 1.0, 0.0, "weight of the highpass output"},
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
