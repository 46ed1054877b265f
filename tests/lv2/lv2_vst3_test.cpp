// The LV2 library against the VST 3 module of the same build: for the same
// plain values reaching each at the same block boundaries, the outputs must
// be the same to the bit. The LV2 side is given the values on its control
// ports; the VST 3 side gets the start values as a 24-byte state (as
// quillrender --preset gives them) and later ones as parameter changes at the
// first sample of a block.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "params/parameters.h"
#include "tests/lv2/lv2_host.h"
#include "tools/hostkit/build_bundle.h"
#include "tools/hostkit/module_loader.h"
#include "tools/hostkit/param_changes.h"
#include "tools/hostkit/plugin_host.h"
#include "tools/preset/factory_presets.h"
#include "tools/sheet/product_sheet.h"

using namespace vst3;

namespace {

constexpr double kRate = 48000.0;
constexpr int kFrames = 6000;

// Values from a frame on.
struct Step {
  int frame;
  Lv2Values values;
};

// A deterministic signal: an impulse, then noise from a linear congruential
// generator, with a quiet stretch in the middle where the filters ring out.
std::vector<float> testSignal() {
  std::vector<float> signal(kFrames, 0.0f);
  uint32_t seed = 12345;
  for (int i = 0; i < kFrames; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const float noise = static_cast<float>(static_cast<int32_t>(seed) >> 8) * (1.0f / 8388608.0f);
    signal[i] = i == 0 ? 1.0f : (i > 2500 && i < 3500) ? 0.0f : 0.5f * noise;
  }
  return signal;
}

// The blocks as a host cuts them: every `block` frames, and at each step.
std::vector<std::pair<int, int>> blocks(int block, const std::vector<Step>& steps) {
  std::vector<std::pair<int, int>> out;
  size_t next = 1;
  for (int start = 0; start < kFrames;) {
    int end = std::min(start + block, kFrames);
    while (next < steps.size() && steps[next].frame <= start) ++next;
    if (next < steps.size() && steps[next].frame < end) end = steps[next].frame;
    out.emplace_back(start, end - start);
    start = end;
  }
  return out;
}

// The values in force at a frame.
const Lv2Values& valuesAt(const std::vector<Step>& steps, int frame) {
  size_t at = 0;
  while (at + 1 < steps.size() && steps[at + 1].frame <= frame) ++at;
  return steps[at].values;
}

std::vector<float> renderLv2(const std::vector<float>& input, int block, const std::vector<Step>& steps,
                             bool inPlace) {
  Lv2Instance plugin;
  if (!plugin.create(kRate)) {
    ADD_FAILURE() << "instantiate refused " << kRate;
    return {};
  }
  std::vector<float> output = inPlace ? input : std::vector<float>(input.size(), -7.0f);
  for (const auto& [start, count] : blocks(block, steps)) {
    plugin.controls = valuesAt(steps, start);
    plugin.run(inPlace ? output.data() + start : input.data() + start, output.data() + start,
               static_cast<uint32_t>(count));
  }
  return output;
}

// A normalized value that the component turns back into exactly this float:
// the inverse mapping, then a few steps either way where rounding moved it.
double normalizedFor(int k, float plain) {
  const ParameterData& record = parameterInData[k];
  const auto gives = [&](double n) {
    return static_cast<float>(parameterAdjust(record, parameterMap(record, n))) == plain;
  };
  double up = parameterUnmap(record, plain);
  double down = up;
  for (int step = 0; step < 64; ++step) {
    if (gives(up)) return up;
    if (gives(down)) return down;
    up = std::nextafter(up, 2.0);
    down = std::nextafter(down, -2.0);
  }
  ADD_FAILURE() << "no normalized value of parameter " << k << " gives " << plain;
  return up;
}

std::vector<unsigned char> stateOf(const Lv2Values& values) {
  std::vector<unsigned char> state(sheet::stateSize);
  for (int k = 0; k < kLv2Controls; ++k) {
    const uint32_t bits = std::bit_cast<uint32_t>(values[k]);
    for (int b = 0; b < 4; ++b) state[4 * k + b] = static_cast<unsigned char>(bits >> (8 * b));
  }
  return state;
}

std::vector<float> renderVst3(const std::vector<float>& input, int block, const std::vector<Step>& steps,
                              bool inPlace) {
  HostedModule module;
  HostedComponent component;
  std::string error;
  Uid cid{};
  ComponentSetup setup;
  setup.sampleRate = kRate;
  setup.maxBlock = block;
  setup.state = stateOf(steps[0].values);
  if (!module.open(bundlePath(), &error) || !module.classId("Audio Module Class", &cid) ||
      !component.create(module.factory(), cid, setup, &error)) {
    ADD_FAILURE() << "VST 3 module: " << error;
    return {};
  }
  std::vector<float> output = inPlace ? input : std::vector<float>(input.size(), -7.0f);
  Lv2Values current = steps[0].values;
  ParamChanges changes;
  for (const auto& [start, count] : blocks(block, steps)) {
    changes.clear();
    const Lv2Values& wanted = valuesAt(steps, start);
    for (int k = 0; k < kLv2Controls; ++k) {
      if (std::bit_cast<uint32_t>(wanted[k]) == std::bit_cast<uint32_t>(current[k])) continue;
      changes.point(sheet::params[k].id, 0, normalizedFor(k, wanted[k]));
    }
    current = wanted;
    const tresult r = component.process(inPlace ? output.data() + start : input.data() + start,
                                        output.data() + start, count, changes.changes());
    if (r != kResultOk) {
      ADD_FAILURE() << "process: " << resultName(r);
      return {};
    }
  }
  return output;
}

Lv2Values valuesOf(const double (&plain)[6]) {
  Lv2Values values{};
  for (int k = 0; k < kLv2Controls; ++k) values[k] = static_cast<float>(plain[k]);
  return values;
}

// Settings whose output both formats must agree on: the defaults, each
// factory preset, and an automation that holds a value, changes one, all of
// them, and sends the same values again.
struct Case {
  std::string name;
  std::vector<Step> steps;
};

std::vector<Case> cases() {
  std::vector<Case> out;
  out.push_back({"defaults", {{0, sheet::defaultValues}}});
  for (const FactoryPreset& preset : factoryPresets) out.push_back({preset.name, {{0, valuesOf(preset.values)}}});
  const Lv2Values lowpass = valuesOf(factoryPresets[1].values);
  Lv2Values moved = lowpass;
  moved[sheet::pCutoff] = 2500.0f;
  Lv2Values peak = {317.5f, 7.25f, 1.0f, -0.25f, 0.75f, 0.125f};
  out.push_back({"automation",
                 {{0, lowpass}, {777, moved}, {1500, moved}, {2048, peak}, {3001, lowpass}, {4999, lowpass}}});
  return out;
}

std::string firstDifference(const std::vector<float>& a, const std::vector<float>& b) {
  if (a.size() != b.size()) return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
  for (size_t i = 0; i < a.size(); ++i)
    if (std::bit_cast<uint32_t>(a[i]) != std::bit_cast<uint32_t>(b[i]))
      return "frame " + std::to_string(i) + ": LV2 " + std::to_string(a[i]) + ", VST 3 " + std::to_string(b[i]);
  return "";
}

TEST(Lv2AgainstVst3, SameOutputToTheBit) {
  const std::vector<float> input = testSignal();
  const std::vector<Case> all = cases();
  for (const int block : {1, 7, 64, 333, 512, 4096}) {
    for (const bool inPlace : {false, true}) {
      for (const Case& c : all) {
        SCOPED_TRACE(c.name + ", block " + std::to_string(block) + (inPlace ? ", in place" : ""));
        const std::vector<float> lv2 = renderLv2(input, block, c.steps, inPlace);
        const std::vector<float> vst3 = renderVst3(input, block, c.steps, inPlace);
        ASSERT_EQ(firstDifference(lv2, vst3), "");
        // Agreement on nothing would prove nothing: the filter must have worked.
        if (c.name != "defaults" && c.name != factoryPresets[0].name) {
          ASSERT_NE(firstDifference(lv2, input), "") << "the output is the input";
        }
      }
    }
  }
}

}  // namespace
