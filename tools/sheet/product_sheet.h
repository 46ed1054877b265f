// What a host is told about quillfilter: its classes, vendor and version, the
// six parameters, the state format and the sample rates it accepts. This is
// the host side's own copy of those facts, written out and never taken from
// the product's headers. The shipped tools (quillrender, the preset writer)
// take their parameter facts from here; the tests share it and hold the
// module to it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "product_config.h"
#include "vst3/uid.h"

namespace sheet {

// ---- classes and vendor

struct ClassFacts {
  vst3::Uid cid;
  const char* category;
  const char* name;
  uint32_t classFlags;
  const char* subCategories;
};

inline constexpr ClassFacts componentClass = {vst3::uidFromWords(0x178C2721, 0x95E6EEA8, 0x716FBEB2, 0x99CBB687),
                                              "Audio Module Class", "Fernstride 2nd-order IIR filter example", 1,
                                              "Fx|Filter"};
inline constexpr ClassFacts controllerClass = {vst3::uidFromWords(0x37749A4D, 0x4AA41574, 0x17EA4DAF, 0x6C935C59),
                                               "Component Controller Class",
                                               "Fernstride 2nd-order IIR filter example Controller", 0, ""};

inline constexpr char vendor[] = "Quenmark";
inline constexpr char vendorUrl[] = QF_VENDOR_URL;
inline constexpr char vendorEmail[] = QF_VENDOR_EMAIL;
inline constexpr char version[] = QF_VERSION;
inline constexpr char16_t versionW[] = u"" QF_VERSION;
inline constexpr char sdkVersion[] = "VST VST 3.7.12 | Glint";
inline constexpr char16_t sdkVersionW[] = u"VST 3.7.12";

// ---- parameters

// Positions in the fixed parameter order, which is also the order of the state's slots.
enum ParamPosition : int { pCutoff, pQ, pInput, pLowpass, pBandpass, pHighpass };
inline constexpr int paramCount = 6;

struct ParamFacts {
  vst3::ParamID id;
  const char* title;
  const char* shortTitle;
  const char* units;
  double min, max, def;      // plain range and default
  double defaultNormalized;  // what the controller reports as the default
};

// Cutoff maps normalized x to min * (max / min)^x, the others linearly.
inline constexpr ParamFacts params[paramCount] = {
    {0x6a566fcd, "Cutoff", "Cutoff", "Hz", 20.0, 20000.0, 1000.0, 0.5663233347786729},
    {0x71, "Q", "Q", "", 0.5, 10.0, 0.5, 0.0},
    {0x691a45, "Input coefficient", "In coeff", "", -1.0, 1.0, 1.0, 1.0},
    {0x6c1b04, "Lowpass coefficient", "LP coeff", "", -1.0, 1.0, 0.0, 0.5},
    {0x62188e, "Bandpass coefficient", "BP coeff", "", -1.0, 1.0, 0.0, 0.5},
    {0x681a08, "Highpass coefficient", "HP coeff", "", -1.0, 1.0, 0.0, 0.5},
};

inline constexpr vst3::ParamID idCutoff = params[pCutoff].id;
inline constexpr vst3::ParamID idQ = params[pQ].id;
inline constexpr vst3::ParamID idInput = params[pInput].id;
inline constexpr vst3::ParamID idLowpass = params[pLowpass].id;
inline constexpr vst3::ParamID idBandpass = params[pBandpass].id;
inline constexpr vst3::ParamID idHighpass = params[pHighpass].id;

// The position of a parameter ID, or -1.
constexpr int paramPosition(vst3::ParamID id) {
  for (int k = 0; k < paramCount; ++k)
    if (params[k].id == id) return k;
  return -1;
}

// The defaults as the component keeps them, in binary32.
inline constexpr std::array<float, paramCount> defaultValues = {
    static_cast<float>(params[pCutoff].def),   static_cast<float>(params[pQ].def),
    static_cast<float>(params[pInput].def),    static_cast<float>(params[pLowpass].def),
    static_cast<float>(params[pBandpass].def), static_cast<float>(params[pHighpass].def)};

// The value a stored plain value becomes: clamped to the range, NaN kept.
constexpr double clampToRange(int k, double v) {
  return params[k].min > v ? params[k].min : params[k].max < v ? params[k].max : v;
}
constexpr float clampToRange(int k, float v) { return static_cast<float>(clampToRange(k, static_cast<double>(v))); }

// ---- state and sample rates

// The saved state: the six plain values as little-endian binary32, in parameter order.
inline constexpr size_t stateSize = 4 * paramCount;

// setupProcessing takes the rates from 1 Hz to 1e38 Hz, where the coefficients
// stay finite, and may refuse any other with kInvalidArgument.
inline constexpr double minSampleRate = 1.0;
inline constexpr double maxSampleRate = 1e38;
constexpr bool acceptedRate(double rate) { return rate >= minSampleRate && rate <= maxSampleRate; }

}  // namespace sheet
