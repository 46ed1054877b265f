// The six parameters: what the host is shown, how values map between the
// host's normalized view and plain values, and how plain values are sanitized.
#pragma once

#include <cstdint>

#include "vst3/structs.h"

// Parameter identifiers.
inline constexpr vst3::ParamID kParamCutoff = 0x6a566fcd;
inline constexpr vst3::ParamID kParamQ = 0x71;
inline constexpr vst3::ParamID kParamInputCoeff = 0x691a45;
inline constexpr vst3::ParamID kParamLowpassCoeff = 0x6c1b04;
inline constexpr vst3::ParamID kParamBandpassCoeff = 0x62188e;
inline constexpr vst3::ParamID kParamHighpassCoeff = 0x681a08;

inline constexpr int kParameterCount = 6;

// Bits of ParameterData::flags.
inline constexpr uint32_t kParameterSwitch = 1;
inline constexpr uint32_t kParameterSwitchAlt = 2;
inline constexpr uint32_t kParameterInteger = 4;
inline constexpr uint32_t kParameterLog = 8;

// One mapping record per parameter.
struct ParameterData {
  uint64_t index;  // engine input the parameter drives
  double min;
  double max;
  double def;  // default plain value
  uint32_t flags;
  double logRatio;  // ln(max / min) for the logarithmic curve, else 0
};

// The tables are compiled-in constants, visible to the compiler everywhere so
// that what depends on them (the state format) can be checked while building.
// The default normalized values are the images of the plain defaults; for
// Cutoff ln(1000/20) / ln(1000).
// clang-format off
inline constexpr vst3::ParameterInfo parameterInfo[kParameterCount] = {
    {.id = kParamCutoff, .title = u"Cutoff", .shortTitle = u"Cutoff", .units = u"Hz", .stepCount = 0,
     .defaultNormalizedValue = 0.5663233347786729, .unitId = 0, .flags = vst3::kCanAutomate},
    {.id = kParamQ, .title = u"Q", .shortTitle = u"Q", .units = u"", .stepCount = 0,
     .defaultNormalizedValue = 0.0, .unitId = 0, .flags = vst3::kCanAutomate},
    {.id = kParamInputCoeff, .title = u"Input coefficient", .shortTitle = u"In coeff", .units = u"",
     .stepCount = 0, .defaultNormalizedValue = 1.0, .unitId = 0, .flags = vst3::kCanAutomate},
    {.id = kParamLowpassCoeff, .title = u"Lowpass coefficient", .shortTitle = u"LP coeff", .units = u"",
     .stepCount = 0, .defaultNormalizedValue = 0.5, .unitId = 0, .flags = vst3::kCanAutomate},
    {.id = kParamBandpassCoeff, .title = u"Bandpass coefficient", .shortTitle = u"BP coeff", .units = u"",
     .stepCount = 0, .defaultNormalizedValue = 0.5, .unitId = 0, .flags = vst3::kCanAutomate},
    {.id = kParamHighpassCoeff, .title = u"Highpass coefficient", .shortTitle = u"HP coeff", .units = u"",
     .stepCount = 0, .defaultNormalizedValue = 0.5, .unitId = 0, .flags = vst3::kCanAutomate},
};

inline constexpr ParameterData parameterInData[kParameterCount] = {
    {.index = 0, .min = 20.0, .max = 20000.0, .def = 1000.0, .flags = kParameterLog,
     .logRatio = 6.907755278982137},  // ln 1000
    {.index = 1, .min = 0.5, .max = 10.0, .def = 0.5, .flags = 0, .logRatio = 0},
    {.index = 2, .min = -1.0, .max = 1.0, .def = 1.0, .flags = 0, .logRatio = 0},
    {.index = 3, .min = -1.0, .max = 1.0, .def = 0.0, .flags = 0, .logRatio = 0},
    {.index = 4, .min = -1.0, .max = 1.0, .def = 0.0, .flags = 0, .logRatio = 0},
    {.index = 5, .min = -1.0, .max = 1.0, .def = 0.0, .flags = 0, .logRatio = 0},
};

inline constexpr uint64_t parameterInfoToDataIndex[kParameterCount] = {0, 1, 2, 3, 4, 5};
// clang-format on

// Position in parameterInfo of the parameter with this ID, or -1.
int parameterIndexById(vst3::ParamID id);
// The parameterInData position that an ID leads to through
// parameterInfoToDataIndex, or -1 for an unknown ID.
int parameterDataIndexById(vst3::ParamID id);

// Normalized to plain on the record's curve; no rule, no clamping.
double parameterMap(const ParameterData& record, double normalized);
// Plain to normalized on the record's curve; no clamping.
double parameterUnmap(const ParameterData& record, double plain);
// The switch or integer rule, then clamping to [min, max]; NaN passes through.
double parameterAdjust(const ParameterData& record, double value);
