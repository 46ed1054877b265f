#include "params/parameters.h"

#include <cmath>

using vst3::kCanAutomate;

// The default normalized values are the images of the plain defaults; for
// Cutoff ln(1000/20) / ln(1000).
// clang-format off
const vst3::ParameterInfo parameterInfo[kParameterCount] = {
    {.id = kParamCutoff, .title = u"Cutoff", .shortTitle = u"Cutoff", .units = u"Hz", .stepCount = 0,
     .defaultNormalizedValue = 0.5663233347786729, .unitId = 0, .flags = kCanAutomate},
    {.id = kParamQ, .title = u"Q", .shortTitle = u"Q", .units = u"", .stepCount = 0,
     .defaultNormalizedValue = 0.0, .unitId = 0, .flags = kCanAutomate},
    {.id = kParamInputCoeff, .title = u"Input coefficient", .shortTitle = u"In coeff", .units = u"",
     .stepCount = 0, .defaultNormalizedValue = 1.0, .unitId = 0, .flags = kCanAutomate},
    {.id = kParamLowpassCoeff, .title = u"Lowpass coefficient", .shortTitle = u"LP coeff", .units = u"",
     .stepCount = 0, .defaultNormalizedValue = 0.5, .unitId = 0, .flags = kCanAutomate},
    {.id = kParamBandpassCoeff, .title = u"Bandpass coefficient", .shortTitle = u"BP coeff", .units = u"",
     .stepCount = 0, .defaultNormalizedValue = 0.5, .unitId = 0, .flags = kCanAutomate},
    {.id = kParamHighpassCoeff, .title = u"Highpass coefficient", .shortTitle = u"HP coeff", .units = u"",
     .stepCount = 0, .defaultNormalizedValue = 0.5, .unitId = 0, .flags = kCanAutomate},
};

const ParameterData parameterInData[kParameterCount] = {
    {.index = 0, .min = 20.0, .max = 20000.0, .def = 1000.0, .flags = kParameterLog,
     .logRatio = 6.907755278982137},  // ln 1000
    {.index = 1, .min = 0.5, .max = 10.0, .def = 0.5, .flags = 0, .logRatio = 0},
    {.index = 2, .min = -1.0, .max = 1.0, .def = 1.0, .flags = 0, .logRatio = 0},
    {.index = 3, .min = -1.0, .max = 1.0, .def = 0.0, .flags = 0, .logRatio = 0},
    {.index = 4, .min = -1.0, .max = 1.0, .def = 0.0, .flags = 0, .logRatio = 0},
    {.index = 5, .min = -1.0, .max = 1.0, .def = 0.0, .flags = 0, .logRatio = 0},
};

const uint64_t parameterInfoToDataIndex[kParameterCount] = {0, 1, 2, 3, 4, 5};
// clang-format on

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
  const double shifted = value >= 0 ? value + 0.5 : value - 0.5;
  if (shifted >= 2147483647.0) return 2147483647.0;
  if (shifted <= -2147483648.0) return -2147483648.0;
  return static_cast<double>(static_cast<int32_t>(shifted));
}

double parameterAdjust(const ParameterData& record, double value) {
  if (record.flags & (kParameterSwitch | kParameterSwitchAlt)) {
    value = value >= 0.5 ? 1.0 : 0.0;
  } else if ((record.flags & kParameterInteger) && !std::isnan(value)) {
    value = roundToInt32(value);
  }
  if (record.min > value) return record.min;
  if (record.max < value) return record.max;
  return value;
}
