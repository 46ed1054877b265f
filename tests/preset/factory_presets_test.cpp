// The factory presets the build made: one file per table line where hosts
// look for them, each holding the component's own state for the line's
// values, and each doing what its name promises, measured from the built
// module's impulse response at 48000 and 44100 Hz.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "tools/hostkit/build_bundle.h"
#include "tools/preset/factory_presets.h"
#include "tools/preset/preset_host.h"
#include "tools/render/response.h"

namespace fs = std::filesystem;

namespace {

struct Gain {
  double hz, lo, hi;  // dB range at this frequency
};
// The difference is positive when the gain drops on the way from the first frequency to the
// second. A highpass therefore lists the higher frequency first, as in 500 to 250.
struct Slope {
  double from, to, lo, hi;  // gain(from) - gain(to), dB
};
// Selects the check made over a sweep from 20 Hz to 20 kHz: flat stays within 0.01 dB of zero,
// falling must not rise from one point to the next, and any skips the sweep.
enum class Shape { any, flat, falling };

// Found by name, which must equal the preset's name exactly. The gains, shape and slope are
// independent checks, and those left at their defaults or empty test nothing.
struct Promise {
  const char* name;
  std::vector<Gain> gains;
  Shape shape = Shape::any;
  std::optional<Slope> slope = std::nullopt;
};

constexpr double deep = -400;  // no lower bound

// What each name promises. Notches: at least 30 dB deep at their frequency;
// allpass and pass-through flat within 0.01 dB; second-order slopes about 12
// dB per octave one octave away from the cutoff; shelves without a dip or bump.
const Promise promises[] = {
    {"Pass-through", {}, Shape::flat},
    {"Lowpass 1 kHz", {{20, -0.01, 0.01}, {1000, -3.2, -2.8}, {10000, deep, -36}}, Shape::falling,
     Slope{2000, 4000, 11.5, 12.7}},
    {"Highpass 1 kHz", {{100, deep, -36}, {1000, -3.2, -2.8}, {20000, -0.01, 0.01}}, Shape::any,
     Slope{500, 250, 11.3, 12.5}},
    {"Bandpass 1 kHz", {{100, deep, -15}, {1000, -0.05, 0.01}, {10000, deep, -15}}},
    {"Notch 1 kHz", {{100, -0.1, 0.01}, {1000, deep, -30}, {10000, -0.1, 0.01}}},
    {"Allpass 1 kHz", {}, Shape::flat},
    {"Peak +12 dB at 1 kHz", {{20, -0.01, 0.01}, {1000, 11.9, 12.1}, {20000, -0.05, 0.05}}},
    {"Low shelf +6 dB at 200 Hz", {{20, 5.95, 6.03}, {10000, -0.01, 0.01}}, Shape::falling},
    {"High shelf -6 dB at 4 kHz", {{100, -0.01, 0.01}, {20000, -6.1, -5.8}}, Shape::falling},
    {"Telephone band",
     {{100, deep, -12}, {414, -3.3, -2.7}, {1000, -0.05, 0.01}, {2414, -3.3, -2.7}, {10000, deep, -12}}},
    {"Hum notch 50 Hz", {{50, deep, -30}, {60, -2, 0}, {100, -0.3, 0.2}, {1000, -0.01, 0.01}}},
    {"Hum notch 60 Hz", {{50, -2, 0}, {60, deep, -30}, {120, -0.3, 0.2}, {1000, -0.01, 0.01}}},
};

// The module is opened once for the suite and shared through static members, while each impulse
// response gets a component of its own. Failure to open is kept in ok_ and error_, so that SetUp
// can fail each test with the reason.
class FactoryPresets : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    // The identity is read only once the module is open, since && stops at the first failure.
    ok_ = module_.open(bundlePath(), &error) && presetIdentity(module_, &id_, &error);
    error_ = error;
  }
  static void TearDownTestSuite() { module_.close(); }

  void SetUp() override { ASSERT_TRUE(ok_) << error_; }

  static fs::path folder() { return fs::path(QF_PRESETS_DIR) / presetFolder(id_.meta); }

  static PresetContents load(const FactoryPreset& p) {
    std::ifstream f(folder() / (std::string(p.name) + ".vstpreset"), std::ios::binary);
    // A file that cannot be opened just gives an empty vector here; the error text from presetRead
    // is what this function checks.
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    PresetContents c;
    const std::string error = presetRead(bytes.data(), bytes.size(), id_.classId, &c);
    EXPECT_EQ(error, "") << p.name;
    return c;
  }

  // The unit impulse response of a component holding the state, 2^16 samples.
  static std::vector<double> impulse(const std::vector<unsigned char>& state, double rate) {
    HostedComponent c;
    std::string error;
    std::vector<double> out;
    // 4096 is the block size given at creation, and the loop below processes blocks of that size.
    if (!c.create(module_.factory(), id_.component, rate, 4096, &error)) {
      ADD_FAILURE() << error;
      return out;
    }
    EXPECT_EQ(c.setState(state), vst3::kResultOk);
    std::vector<float> in(4096, 0.0f), block(4096);
    // Sixteen blocks of 4096 make the 65536 samples, about 1.37 s at 48000 Hz. The one component
    // runs through them all, so the filter's tail carries over from block to block.
    for (int start = 0; start < 65536; start += 4096) {
      // Only the first block starts with the impulse; clearing the sample afterwards keeps it from
      // repeating every 4096 samples.
      in[0] = start == 0 ? 1.0f : 0.0f;
      EXPECT_EQ(c.process(in.data(), block.data(), 4096, nullptr), vst3::kResultOk);
      out.insert(out.end(), block.begin(), block.end());
    }
    return out;
  }

  static inline HostedModule module_;
  static inline PresetIdentity id_;
  static inline bool ok_ = false;
  static inline std::string error_;
};

TEST_F(FactoryPresets, OneFilePerTableLineWhereHostsLook) {
  EXPECT_EQ(presetFolder(id_.meta), "Quenmark/Fernstride 2nd-order IIR filter example");
  std::vector<std::string> names, want;
  for (const auto& e : fs::directory_iterator(folder())) names.push_back(e.path().filename().string());
  for (const FactoryPreset& p : factoryPresets) want.push_back(std::string(p.name) + ".vstpreset");
  // Directory iteration has no specified order, so both lists are sorted. Comparing them whole
  // makes a stray file fail as well as a missing one.
  std::sort(names.begin(), names.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(names, want);
}

TEST_F(FactoryPresets, EachHoldsTheComponentStateOfItsValues) {
  for (const FactoryPreset& p : factoryPresets) {
    SCOPED_TRACE(p.name);
    const PresetContents c = load(p);
    EXPECT_FALSE(c.hasController);
    // Six 4-byte floats. The size is asserted because the loop below indexes the bytes directly.
    ASSERT_EQ(c.component.size(), 24u);
    for (int k = 0; k < 6; ++k) {
      uint32_t bits = 0;
      // Assembles a little-endian word from its highest byte down: 00 00 7A 44 becomes 0x447A0000,
      // which is 1000.0f.
      for (int b = 3; b >= 0; --b) bits = bits << 8 | c.component[4 * k + b];
      EXPECT_EQ(bits, std::bit_cast<uint32_t>(static_cast<float>(p.values[k]))) << "value " << k;
    }
    EXPECT_NE(c.metaInfo.find("<Attr id=\"Name\" value=\"" + std::string(p.name) + "\""), std::string::npos);
    EXPECT_NE(c.metaInfo.find("<Attr id=\"MediaType\" value=\"VstPreset\""), std::string::npos);
    EXPECT_NE(c.metaInfo.find("value=\"Fernstride 2nd-order IIR filter example\""), std::string::npos);
    EXPECT_NE(c.metaInfo.find("value=\"Fx|Filter\""), std::string::npos);
  }
}

TEST_F(FactoryPresets, EachKeepsWhatItsNamePromises) {
  for (const FactoryPreset& p : factoryPresets) {
    const Promise* promise = nullptr;
    for (const Promise& q : promises)
      if (std::string(q.name) == p.name) promise = &q;
    // A preset added to the table without an entry in promises stops the test here.
    ASSERT_NE(promise, nullptr) << p.name << " promises nothing here";
    const PresetContents c = load(p);
    for (double rate : {48000.0, 44100.0}) {
      SCOPED_TRACE(std::string(p.name) + " at " + std::to_string(static_cast<int>(rate)) + " Hz");
      const std::vector<double> h = impulse(c.component, rate);
      std::string figures;
      for (const Gain& g : promise->gains) {
        const double db = gainAt(h, rate, g.hz);
        EXPECT_TRUE(db >= g.lo && db <= g.hi) << g.hz << " Hz: " << db << " dB, expected " << g.lo << " to " << g.hi;
        figures += " " + std::to_string(static_cast<int>(g.hz)) + " Hz " + dbText(db, 2) + " dB;";
      }
      if (promise->slope) {
        const Slope& s = *promise->slope;
        // The listed pairs are an octave apart, such as 2000 and 4000 Hz, so the drop reads
        // directly as dB per octave.
        const double drop = gainAt(h, rate, s.from) - gainAt(h, rate, s.to);
        EXPECT_TRUE(drop >= s.lo && drop <= s.hi) << "slope " << drop << " dB per octave";
        figures += " slope " + dbText(drop, 2) + " dB/octave;";
      }
      if (promise->shape != Shape::any) {
        // The starting values lie beyond any real gain, so the first point sets both limits and
        // cannot count as a rise.
        double lo = 1e9, hi = -1e9, last = 1e9;
        bool falls = true;
        for (int i = 0; i <= 96; ++i) {
          // 97 points spaced evenly in log frequency: i = 0 gives 20 Hz, 48 about 632 Hz and 96
          // gives 20000 Hz, which is below half of either rate.
          const double db = gainAt(h, rate, 20 * std::pow(1000.0, i / 96.0));
          lo = std::min(lo, db);
          hi = std::max(hi, db);
          // The 1e-4 dB of slack lets level stretches, such as a passband or the ends of a shelf,
          // pass despite rounding.
          falls = falls && db <= last + 1e-4;
          last = db;
        }
        if (promise->shape == Shape::flat) {
          EXPECT_TRUE(lo >= -0.01 && hi <= 0.01) << lo << " to " << hi << " dB";
        } else {
          EXPECT_TRUE(falls) << "rises somewhere between 20 Hz and 20 kHz";
        }
        figures += " 20 Hz to 20 kHz within " + dbText(lo, 4) + " to " + dbText(hi, 4) + " dB;";
      }
      // Printed whether or not the checks held, so the measured figures can be read from a passing
      // run too.
      std::printf("%s at %d Hz:%s\n", p.name, static_cast<int>(rate), figures.c_str());
    }
  }
}

}  // namespace
