// The response: a table of octave gains on standard output and an SVG plot.
#include <cmath>
#include <map>
#include <sstream>

#include "tests/render/render_fixture.h"

namespace {

// "   1000 Hz   -6.02 dB ..." rows of the table, by frequency.
std::map<double, double> tableGains(const std::string& out) {
  // Keyed by the frequency as printed. The keys the tests look up, such as 31.25 and 700, are
  // exact in binary, so at() and count() find them without a tolerance.
  std::map<double, double> gains;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    double f, g;
    char hz[4], db[4];
    // The widths of 3 leave room for the terminator in the 4-character buffers. Header lines fail
    // the four conversions or the Hz check, and text after the dB, such as the cutoff mark, is not
    // looked at.
    if (std::sscanf(line.c_str(), "%lf %3s %lf %3s", &f, hz, &g, db) == 4 && std::string(hz) == "Hz") gains[f] = g;
  }
  return gains;
}

TEST_F(RenderTest, TableShowsALowpassAtOctaves) {
  // A second-order lowpass with Q 0.5 is 6 dB down at its cutoff.
  const ToolRun run = runRender({"--response", "-", "--cutoff", "1000", "--input", "0", "--lowpass", "1"});
  ASSERT_EQ(run.code, 0) << run.err;
  const std::map<double, double> g = tableGains(run.out);
  ASSERT_EQ(g.size(), 10u) << run.out;  // 31.25 Hz to 16 kHz below the Nyquist of 48 kHz
  // Far below the cutoff a lowpass passes the signal whole. At the cutoff its gain equals Q, and
  // 20 log10(0.5) is -6.02 dB.
  EXPECT_NEAR(g.at(31.25), 0.0, 0.05);
  EXPECT_NEAR(g.at(1000), -6.02, 0.1);
  EXPECT_LT(g.at(16000), -40);
  EXPECT_NE(run.out.find("<- cutoff"), std::string::npos);
  EXPECT_NE(run.out.find("Cutoff 1000 Hz"), std::string::npos) << "settings in the header";
}

TEST_F(RenderTest, TableFollowsTheRateAndMarksAnOffOctaveCutoff) {
  const ToolRun run = runRender({"--response", "-", "--rate", "22050", "--cutoff", "700"});
  ASSERT_EQ(run.code, 0) << run.err;
  const std::map<double, double> g = tableGains(run.out);
  EXPECT_EQ(g.count(16000), 0u) << "above the Nyquist frequency of 22050 Hz";
  // The octaves double from 31.25, so 700 falls between 500 and 1000 and can only be there as a
  // row of its own for the cutoff.
  ASSERT_EQ(g.count(700), 1u) << run.out;
  for (const auto& [f, gain] : g) EXPECT_NEAR(gain, 0.0, 1e-3) << f << " Hz: the defaults pass the signal";
}

TEST_F(RenderTest, SvgPlotIsWrittenAndRenders) {
  const ToolRun run =
      runRender({"--response", path("r.svg"), "--cutoff", "800", "--q", "2", "--input", "0", "--lowpass", "1"});
  ASSERT_EQ(run.code, 0) << run.err;
  const std::string text = readFile(path("r.svg"));
  EXPECT_EQ(text.rfind("<?xml", 0), 0u);
  for (const char* part : {"<polyline", "Frequency (Hz)", "Gain (dB)", "cutoff 800 Hz", "Cutoff 800 Hz, Q 2", "</svg>"})
    EXPECT_NE(text.find(part), std::string::npos) << part;
  // The skip comes after the checks of the text, so those still count on a machine without the
  // converter.
  if (std::string(QF_RSVG_CONVERT).empty()) GTEST_SKIP() << "rsvg-convert not installed";
  const ToolRun png = runProgram(QF_RSVG_CONVERT, {path("r.svg"), "-o", path("r.png")});
  EXPECT_EQ(png.code, 0) << png.err;
}

}  // namespace
