/*
 * Looks up parameters by ID and converts their values. parameterMap and parameterUnmap are
 * inverses and neither clamps, so an input outside the range stays outside until parameterAdjust
 * bounds it. Nothing here keeps state.
 */
#include "params/parameters.h"

#include <cmath>

// The returned positions must follow the order of parameterInfo.
int parameterIndexById(vst3::ParamID id) {
  switch (id) {
    case kParamCutoff: return 0;
    case kParamQ: return 1;
    case kParamInputCoeff: return 2;
    case kParamLowpassCoeff: return 3;
    case kParamBandpassCoeff: return 4;
    case kParamHighpassCoeff: return 5;
    default: return -1;
  }
}

int parameterDataIndexById(vst3::ParamID id) {
  const int infoPosition = parameterIndexById(id);
  if (infoPosition < 0) return -1;
  const uint64_t dataPosition = parameterInfoToDataIndex[infoPosition];
  // Guards against a table edit that points past the data records.
  if (dataPosition >= static_cast<uint64_t>(kParameterCount)) return -1;
  return static_cast<int>(dataPosition);
}

double parameterMap(const ParameterData& record, double normalized) {
  // Cutoff at 0.5: exp(3.4539) * 20 is about 632.46, the geometric middle of 20 and 20000.
  if (record.flags & kParameterLog) return std::exp(normalized * record.logRatio) * record.min;
  return (record.max - record.min) * normalized + record.min;
}

double parameterUnmap(const ParameterData& record, double plain) {
  if (record.flags & kParameterLog) return std::log(plain / record.min) / record.logRatio;
  return (plain - record.min) / (record.max - record.min);
}

// Rounds half away from zero into a 32-bit integer; values beyond its range
// saturate instead of overflowing the conversion.
static double roundToInt32(double value) {
  // The cast below truncates toward zero, so the half goes outward: -2.5 becomes -3.0, then -3.
  const double shifted = value >= 0 ? value + 0.5 : value - 0.5;
  if (shifted >= 2147483647.0) return 2147483647.0;
  if (shifted <= -2147483648.0) return -2147483648.0;
  return static_cast<double>(static_cast<int32_t>(shifted));
}

double parameterAdjust(const ParameterData& record, double value) {
  if (record.flags & (kParameterSwitch | kParameterSwitchAlt)) {
    // NaN fails the comparison and becomes 0.
    value = value >= 0.5 ? 1.0 : 0.0;
  } else if ((record.flags & kParameterInteger) && !std::isnan(value)) {
    value = roundToInt32(value);
  }
  // NaN fails both comparisons and is returned as it came; takeControl tests for it.
  if (record.min > value) return record.min;
  if (record.max < value) return record.max;
  return value;
}
