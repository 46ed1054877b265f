// The LV2 entry points on their own: the descriptor, the rates instantiate
// takes, and what run does with the control values and the audio ports.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "product_config.h"
#include "tests/lv2/lv2_host.h"
#include "tools/sheet/product_sheet.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr Lv2Values kLowpass = {1000.0f, 0.70710677f, 0.0f, 1.0f, 0.0f, 0.0f};

bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), sizeof(float) * a.size()) == 0;
}

std::vector<float> impulse(size_t n) {
  std::vector<float> v(n, 0.0f);
  v[0] = 1.0f;
  return v;
}

// Runs an instance over `in`, one run per block, with these values in each.
std::vector<float> runBlocks(Lv2Instance& plugin, const std::vector<float>& in, const std::vector<Lv2Values>& values,
                             size_t block) {
  std::vector<float> out(in.size(), -3.0f);
  for (size_t start = 0, b = 0; start < in.size(); start += block, ++b) {
    plugin.controls = values[std::min(b, values.size() - 1)];
    plugin.run(in.data() + start, out.data() + start, static_cast<uint32_t>(std::min(block, in.size() - start)));
  }
  return out;
}

std::vector<float> render(const std::vector<float>& in, const std::vector<Lv2Values>& values, size_t block) {
  Lv2Instance plugin;
  EXPECT_TRUE(plugin.create(48000.0));
  return runBlocks(plugin, in, values, block);
}

bool allZero(const float* v, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (std::bit_cast<uint32_t>(v[i]) != 0) return false;
  return true;
}

TEST(Lv2Descriptor, OnePluginUnderItsUri) {
  auto entry = lv2Entry();
  ASSERT_NE(entry, nullptr);
  const LV2_Descriptor* d = entry(0);
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->URI, QF_LV2_URI);
  EXPECT_NE(d->instantiate, nullptr);
  EXPECT_NE(d->connect_port, nullptr);
  EXPECT_NE(d->activate, nullptr);
  EXPECT_NE(d->run, nullptr);
  EXPECT_NE(d->deactivate, nullptr);
  EXPECT_NE(d->cleanup, nullptr);
  ASSERT_NE(d->extension_data, nullptr);
  for (const char* uri : {"http://lv2plug.in/ns/ext/state#interface", "http://lv2plug.in/ns/ext/worker#interface", ""})
    EXPECT_EQ(d->extension_data(uri), nullptr) << uri;
  for (const uint32_t index : {1u, 2u, 0x80000000u, 0xFFFFFFFFu}) EXPECT_EQ(entry(index), nullptr) << index;
}

TEST(Lv2Instantiate, RefusesTheRatesTheComponentRefuses) {
  const double rates[] = {0.0, -0.0, -48000.0, 0.5, 0.999999, 1.0, 22050.0, 44100.0, 48000.0, 192000.0, 1e38,
                          1.0000001e38, 1e300, std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::denorm_min()};
  for (const double rate : rates) {
    Lv2Instance plugin;
    EXPECT_EQ(plugin.create(rate), sheet::acceptedRate(rate)) << rate;
    if (!plugin.handle()) continue;
    // An accepted rate gives a working filter: finite output for an impulse.
    std::vector<float> out(64, 0.0f);
    plugin.controls = kLowpass;
    plugin.run(impulse(64).data(), out.data(), 64);
    for (const float v : out) ASSERT_TRUE(std::isfinite(v)) << rate;
  }
}

// The value a control is given and the value that must reach the engine.
struct Given {
  int control;
  float value;
  float reaches;
};

TEST(Lv2Run, OutOfRangeValuesAreClampedToThePortRange) {
  const Given cases[] = {
      {sheet::pCutoff, kInf, 20000.0f},      {sheet::pCutoff, -kInf, 20.0f},    {sheet::pCutoff, 1e30f, 20000.0f},
      {sheet::pCutoff, 0.0f, 20.0f},         {sheet::pCutoff, -5.0f, 20.0f},    {sheet::pCutoff, 1e-42f, 20.0f},
      {sheet::pQ, 100.0f, 10.0f},            {sheet::pQ, 0.0f, 0.5f},           {sheet::pQ, -kInf, 0.5f},
      {sheet::pInput, 2.0f, 1.0f},           {sheet::pLowpass, -3.0f, -1.0f},   {sheet::pBandpass, kInf, 1.0f},
      {sheet::pHighpass, -1e38f, -1.0f},     {sheet::pLowpass, 1e-40f, 1e-40f},  // a denormal is in range
      {sheet::pQ, 10.000001f, 10.0f},        {sheet::pCutoff, 19.999998f, 20.0f},
  };
  const std::vector<float> in = impulse(256);
  for (const Given& c : cases) {
    Lv2Values given = kLowpass;
    given[c.control] = c.value;
    Lv2Values reaches = kLowpass;
    reaches[c.control] = c.reaches;
    EXPECT_TRUE(sameBits(render(in, {given}, 256), render(in, {reaches}, 256)))
        << "control " << c.control << " given " << c.value;
  }
}

TEST(Lv2Run, NaNIsIgnoredAndThePreviousValueKept) {
  const std::vector<float> in = impulse(512);
  const std::vector<float> held = render(in, {kLowpass}, 128);
  for (int k = 0; k < kLv2Controls; ++k) {
    Lv2Values withNaN = kLowpass;
    withNaN[k] = kNaN;
    // From the second block on: neither a new value nor a reset of the filter's memory.
    EXPECT_TRUE(sameBits(render(in, {kLowpass, withNaN, withNaN, kLowpass}, 128), held)) << "control " << k;
    // From the start: the default stays.
    Lv2Values defaults = kLowpass;
    defaults[k] = sheet::defaultValues[k];
    EXPECT_TRUE(sameBits(render(in, {withNaN}, 128), render(in, {defaults}, 128))) << "control " << k;
  }
  Lv2Values negativeNaN = kLowpass;
  negativeNaN[sheet::pCutoff] = -kNaN;
  EXPECT_TRUE(sameBits(render(in, {kLowpass, negativeNaN}, 128), held));
}

TEST(Lv2Run, OnlyAChangedValueClearsTheFiltersMemory) {
  const std::vector<float> in = impulse(512);
  // The impulse's tail runs on through every block while nothing changes.
  const std::vector<float> whole = render(in, {kLowpass}, 512);
  EXPECT_TRUE(sameBits(render(in, {kLowpass}, 100), whole));
  EXPECT_FALSE(allZero(whole.data() + 100, 412));

  // A value that clamps to the one in force is no change either.
  Lv2Values atTop = kLowpass;
  atTop[sheet::pCutoff] = 20000.0f;
  Lv2Values aboveTop = atTop;
  aboveTop[sheet::pCutoff] = 1e9f;
  EXPECT_TRUE(sameBits(render(in, {atTop, aboveTop}, 100), render(in, {atTop}, 512)));

  // Any changed value, by as little as one step of its float, restarts the
  // filter from rest at its block: with no more input there, the rest of the
  // output is silence. (A denormal would read as zero under the flush mode.)
  const Lv2Values steps = {std::nextafter(1000.0f, 0.0f), std::nextafter(0.70710677f, 1.0f), 1.1754944e-38f,
                           std::nextafter(1.0f, 0.0f), -1.1754944e-38f, 1.1754944e-38f};
  for (int k = 0; k < kLv2Controls; ++k) {
    Lv2Values changed = kLowpass;
    changed[k] = steps[k];
    const std::vector<float> out = render(in, {kLowpass, changed}, 100);
    EXPECT_TRUE(sameBits(std::vector<float>(out.begin(), out.begin() + 100),
                         std::vector<float>(whole.begin(), whole.begin() + 100)));
    EXPECT_TRUE(allZero(out.data() + 100, 412)) << "control " << k;
  }
}

TEST(Lv2Run, ZeroFramesTouchNothingButApplyAPendingChange) {
  const std::vector<float> in = impulse(256);
  std::vector<float> out(256, -3.0f);
  Lv2Instance plugin;
  ASSERT_TRUE(plugin.create(48000.0));
  plugin.controls = kLowpass;
  plugin.run(in.data(), out.data(), 100);
  std::vector<float> untouched(156, -3.0f);
  // Null buffers and zero frames, with the same values: nothing happens.
  plugin.run(nullptr, nullptr, 0);
  plugin.run(in.data() + 100, out.data() + 100, 0);
  EXPECT_TRUE(sameBits(std::vector<float>(out.begin() + 100, out.end()), untouched));
  plugin.run(in.data() + 100, out.data() + 100, 156);
  EXPECT_TRUE(sameBits(out, render(in, {kLowpass}, 256)));

  // A change given in a run of 0 frames clears the memory there.
  Lv2Instance second;
  ASSERT_TRUE(second.create(48000.0));
  second.controls = kLowpass;
  second.run(in.data(), out.data(), 100);
  second.controls[sheet::pQ] = 2.0f;
  second.run(nullptr, nullptr, 0);
  second.run(in.data() + 100, out.data() + 100, 156);
  EXPECT_TRUE(allZero(out.data() + 100, 156));
}

TEST(Lv2Run, UnconnectedPortsDoNoHarm) {
  const std::vector<float> in = impulse(256);
  std::vector<float> out(256, -3.0f);
  {
    // No input: silence out, and the engine keeps its change for later.
    Lv2Instance plugin;
    ASSERT_TRUE(plugin.create(48000.0));
    plugin.controls = kLowpass;
    plugin.run(nullptr, out.data(), 256);
    EXPECT_TRUE(allZero(out.data(), 256));
    plugin.run(in.data(), out.data(), 256);
    EXPECT_TRUE(sameBits(out, render(in, {kLowpass}, 256)));
    // No output, or neither.
    plugin.run(in.data(), nullptr, 256);
    plugin.run(nullptr, nullptr, 256);
  }
  {
    // A control port left unconnected keeps what it last gave, or the default.
    Lv2Instance plugin;
    ASSERT_TRUE(plugin.create(48000.0));
    plugin.controls = kLowpass;
    plugin.controls[sheet::pCutoff] = 5000.0f;
    plugin.run(in.data(), out.data(), 128);
    plugin.connect(2 + sheet::pCutoff, nullptr);
    plugin.connect(2 + sheet::pQ, nullptr);
    plugin.controls[sheet::pCutoff] = 100.0f;  // no longer seen
    plugin.controls[sheet::pQ] = 3.0f;
    plugin.run(in.data() + 128, out.data() + 128, 128);
    Lv2Values expected = kLowpass;
    expected[sheet::pCutoff] = 5000.0f;
    EXPECT_TRUE(sameBits(out, render(in, {expected}, 128)));
  }
  {
    Lv2Instance plugin;
    ASSERT_TRUE(plugin.create(48000.0, false));
    for (uint32_t k = 2; k < 8; ++k) plugin.connect(k, nullptr);
    plugin.activate();
    plugin.run(in.data(), out.data(), 256);
    EXPECT_TRUE(sameBits(out, render(in, {sheet::defaultValues}, 256)));
  }
  {
    // Ports past the last are ignored, whatever the pointer.
    Lv2Instance plugin;
    ASSERT_TRUE(plugin.create(48000.0));
    float stray = 123.0f;
    for (const uint32_t port : {8u, 9u, 1000u, 0xFFFFFFFFu}) plugin.connect(port, &stray);
    plugin.controls = kLowpass;
    plugin.run(in.data(), out.data(), 256);
    EXPECT_TRUE(sameBits(out, render(in, {kLowpass}, 256)));
  }
}

TEST(Lv2Run, InPlaceEqualsSeparateBuffers) {
  std::vector<float> signal(1000);
  for (size_t i = 0; i < signal.size(); ++i) signal[i] = std::sin(0.05f * static_cast<float>(i));
  std::vector<float> inPlace = signal;
  Lv2Instance plugin;
  ASSERT_TRUE(plugin.create(44100.0));
  plugin.controls = kLowpass;
  for (size_t start = 0; start < inPlace.size(); start += 100)
    plugin.run(inPlace.data() + start, inPlace.data() + start, 100);
  EXPECT_TRUE(sameBits(inPlace, [&] {
    Lv2Instance other;
    EXPECT_TRUE(other.create(44100.0));
    return runBlocks(other, signal, {kLowpass}, 100);
  }()));
}

TEST(Lv2Run, ActivationRestartsFromRestAndInactiveRunsAreSilent) {
  const std::vector<float> in = impulse(256);
  std::vector<float> out(256, -3.0f);
  Lv2Instance plugin;
  ASSERT_TRUE(plugin.create(48000.0, false));
  plugin.controls = kLowpass;
  // Before activate (a host error): silence, and nothing breaks.
  plugin.run(in.data(), out.data(), 256);
  EXPECT_TRUE(allZero(out.data(), 256));
  plugin.activate();
  plugin.run(in.data(), out.data(), 128);
  // The memory of the impulse goes with a deactivation and activation.
  plugin.deactivate();
  plugin.run(in.data(), out.data(), 64);
  EXPECT_TRUE(allZero(out.data(), 64));
  plugin.activate();
  std::vector<float> zeros(128, 0.0f);
  plugin.run(zeros.data(), out.data(), 128);
  EXPECT_TRUE(allZero(out.data(), 128));
  // Activated again, it filters as a new instance does.
  plugin.run(in.data(), out.data(), 256);
  EXPECT_TRUE(sameBits(out, render(in, {kLowpass}, 256)));
}

}  // namespace
