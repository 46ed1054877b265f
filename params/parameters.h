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

extern const vst3::ParameterInfo parameterInfo[kParameterCount];
extern const ParameterData parameterInData[kParameterCount];
extern const uint64_t parameterInfoToDataIndex[kParameterCount];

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
