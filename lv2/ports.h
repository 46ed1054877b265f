// The LV2 plug-in's ports: mono audio in and out, then one control input per
// parameter, in the parameter table's order. Hosts save values by symbol and
// automation by index: neither may change once released.
#pragma once

#include <cstdint>

#include "params/parameters.h"

inline constexpr uint32_t kPortAudioIn = 0;
inline constexpr uint32_t kPortAudioOut = 1;
inline constexpr uint32_t kPortFirstControl = 2;  // the control port of parameter position k is kPortFirstControl + k
inline constexpr uint32_t kPortCount = kPortFirstControl + kParameterCount;

struct AudioPort {
  const char* symbol;
  const char* name;
};
inline constexpr AudioPort audioPorts[kPortFirstControl] = {{"in", "Input"}, {"out", "Output"}};

// By parameter position (parameterInfo); the names are the parameters' titles.
inline constexpr const char* controlPortSymbols[kParameterCount] = {"cutoff",  "q",        "input",
                                                                    "lowpass", "bandpass", "highpass"};

// Presets are <plug-in URI>#preset-N, N counting the factory presets from 1 in
// table order: hosts remember a loaded preset by URI, so a released preset
// keeps its number.
inline constexpr char kPresetFragment[] = "#preset-";
