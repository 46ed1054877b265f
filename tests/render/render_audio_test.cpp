// quillrender end to end on small generated files: its output must be the
// module's own output, run block by block, for every channel.
#include <sndfile.h>

#include <cmath>

#include "tests/render/render_fixture.h"

namespace {

// Level in dB of the samples from index from onwards; ten times the log of the mean square equals
// twenty times the log of the RMS. from must be less than s.size(), as the count of samples is the
// divisor. Pure silence gives minus infinity.
double rmsDb(const std::vector<float>& s, size_t from) {
  double sum = 0;
  for (size_t i = from; i < s.size(); ++i) sum += double(s[i]) * s[i];
  return 10 * std::log10(sum / double(s.size() - from));
}

// The same settings as lowpass1kArgs, in the form Reference::run takes. The two must be changed
// together, or the tool and the reference would filter differently and the bit comparison would
// fail.
const std::vector<PlainChange> lowpass1k = {
    {0, "Cutoff", 1000}, {0, "Input coefficient", 0}, {0, "Lowpass coefficient", 1}};
const std::vector<std::string> lowpass1kArgs = {"--cutoff", "1000", "--input", "0", "--lowpass", "1"};

// Both limits are exclusive, and they apply to the difference of two dB levels, so the level of
// the input tone drops out.
struct ToneCase {
  double frequency;
  double minGainDb, maxGainDb;  // of the output's RMS against the input's, once settled
};

void PrintTo(const ToneCase& c, std::ostream* os) { *os << c.frequency << " Hz"; }

// RenderTest is a plain fixture that TEST_F uses too, so the parameter comes in through
// WithParamInterface. The value-parameterized classes below are built the same way.
class LowpassTone : public RenderTest, public testing::WithParamInterface<ToneCase> {};

TEST_P(LowpassTone, MatchesTheModuleAndFiltersAsALowpass) {
  const ToneCase& c = GetParam();
  const std::vector<float> in = tone(c.frequency, 48000, 24000);
  writeAudio(path("in.wav"), {in}, 48000);
  // The block size must equal the 256 given to the reference below. 24000 samples make 93 full
  // blocks and a last one of 192.
  std::vector<std::string> args = {path("in.wav"), path("out.wav"), "--block", "256"};
  args.insert(args.end(), lowpass1kArgs.begin(), lowpass1kArgs.end());
  const ToolRun run = runRender(args);
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err, "") << "nothing on standard error when it is not a terminal";
  EXPECT_NE(run.out.find("RMS"), std::string::npos) << run.out;

  const Channels out = readAudio(path("out.wav"));
  // Stops here on a wrong channel count, since out[0] is read next.
  ASSERT_EQ(out.size(), 1u);
  Reference reference;
  EXPECT_TRUE(sameBits(out[0], reference.run(in, 48000, 256, lowpass1k)));
  // Both levels skip the first 4800 samples, 0.1 s, so that the filter's start-up does not count
  // towards the gain.
  const double gain = rmsDb(out[0], 4800) - rmsDb(in, 4800);
  EXPECT_GT(gain, c.minGainDb);
  EXPECT_LT(gain, c.maxGainDb);
}

// 200 Hz lies well below the 1000 Hz cutoff and should pass almost unchanged; 8000 Hz lies three
// octaves above it and must lose more than 30 dB. The lower limit of -200 has a use too: a silent
// output has a gain of minus infinity and fails it.
INSTANTIATE_TEST_SUITE_P(Tones, LowpassTone, testing::Values(ToneCase{200, -1.0, 0.5}, ToneCase{8000, -200, -30}),
                         [](const auto& info) { return "Hz" + std::to_string(int(info.param.frequency)); });

TEST_F(RenderTest, EachChannelIsFilteredOnItsOwn) {
  // An odd length leaves a short last block.
  const int rate = 44100, length = 10007, block = 100;
  // The channels differ in content, so swapped channels or filter state carried from one to
  // another would show. 10007 samples are 100 blocks of 100 and one of 7.
  const Channels in = {tone(300, rate, length), noise(length, 7), tone(5000, rate, length, 0.25f)};
  writeAudio(path("in.wav"), in, rate);
  std::vector<std::string> args = {path("in.wav"), path("out.wav"), "--block", std::to_string(block)};
  args.insert(args.end(), lowpass1kArgs.begin(), lowpass1kArgs.end());
  const ToolRun run = runRender(args);
  ASSERT_EQ(run.code, 0) << run.err;

  int outRate = 0;
  const Channels out = readAudio(path("out.wav"), &outRate);
  EXPECT_EQ(outRate, rate);
  ASSERT_EQ(out.size(), in.size());
  // One Reference serves the three channels because run() creates a new component for each call,
  // so no channel starts with the filter state of the one before.
  Reference reference;
  for (size_t c = 0; c < in.size(); ++c)
    EXPECT_TRUE(sameBits(out[c], reference.run(in[c], rate, block, lowpass1k))) << "channel " << c;
}

// name serves three times: as the extension of both files, as the printed value and as the test's
// name.
struct FormatCase {
  const char* name;
  int format;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class RenderFormat : public RenderTest, public testing::WithParamInterface<FormatCase> {};

TEST_P(RenderFormat, OutputKeepsTheInputsFormatAndRate) {
  const FormatCase& c = GetParam();
  const std::string in = path(std::string("in.") + c.name), out = path(std::string("out.") + c.name);
  writeAudio(in, {tone(440, 32000, 3200), tone(660, 32000, 3200)}, 32000, c.format);
  const ToolRun run = runRender({in, out, "--cutoff", "2000", "--input", "0", "--lowpass", "1"});
  ASSERT_EQ(run.code, 0) << run.err;
  int rate = 0, format = 0;
  const Channels got = readAudio(out, &rate, &format);
  // Compares the whole format word, container and sample encoding together, as libsndfile reports
  // it on reading.
  EXPECT_EQ(format, c.format);
  EXPECT_EQ(rate, 32000);
  ASSERT_EQ(got.size(), 2u);
  // Only the length is compared. Samples stored as 16 or 24-bit integers are rounded, so they
  // could not match the float reference bit for bit.
  EXPECT_EQ(got[0].size(), 3200u);
}

INSTANTIATE_TEST_SUITE_P(Formats, RenderFormat,
                         testing::Values(FormatCase{"wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                                         FormatCase{"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
                                         FormatCase{"aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24}),
                         [](const auto& info) { return std::string(info.param.name); });

// sample is the time in point multiplied by the rate of 48000 and rounded. The test needs it as a
// number of its own because the reference takes positions in samples.
struct AutomationCase {
  const char* name;
  const char* point;  // --automate argument
  long sample;        // where the point lies
  long firstChanged;  // first sample whose output differs from a run without it
};

void PrintTo(const AutomationCase& c, std::ostream* os) { *os << c.point; }

class Automation : public RenderTest, public testing::WithParamInterface<AutomationCase> {};

// A point at a block's first sample applies to that block; a point inside a
// block applies from the next block on.
TEST_P(Automation, LandsInTheBlockThatContainsIt) {
  const AutomationCase& c = GetParam();
  // Must agree with the "480" in the arguments below, for the tool and the reference have to cut
  // the input at the same places.
  const int rate = 48000, block = 480;
  // Noise rather than a tone, which could be close to zero just where the cutoff changes and so
  // hide the first difference.
  const std::vector<float> in = noise(rate, 3);
  writeAudio(path("in.wav"), {in}, rate);
  std::vector<std::string> base = {path("in.wav"), "--block", "480",       "--cutoff", "5000",
                                   "--input",      "0",       "--lowpass", "1"};
  std::vector<std::string> plain = base, automated = base;
  // The output path has to come right after the input path, hence the insertion at index 1 in both
  // lists.
  plain.insert(plain.begin() + 1, path("plain.wav"));
  automated.insert(automated.begin() + 1, path("auto.wav"));
  automated.push_back("--automate");
  automated.push_back(c.point);
  ASSERT_EQ(runRender(plain).code, 0);
  const ToolRun run = runRender(automated);
  ASSERT_EQ(run.code, 0) << run.err;

  const std::vector<float> without = readAudio(path("plain.wav"))[0], with = readAudio(path("auto.wav"))[0];
  ASSERT_EQ(with.size(), in.size());
  // Stays -1 when the two outputs are identical, which matches no expected position, so a point
  // that is ignored fails the test.
  long first = -1;
  for (size_t i = 0; i < with.size() && first < 0; ++i)
    if (with[i] != without[i]) first = static_cast<long>(i);
  EXPECT_EQ(first, c.firstChanged);

  Reference reference;
  // The point is handed over at its exact sample, not moved to a block start. Reference::run turns
  // it into an offset within its block and leaves the rest to the module.
  const std::vector<PlainChange> changes = {
      {0, "Cutoff", 5000}, {0, "Input coefficient", 0}, {0, "Lowpass coefficient", 1}, {c.sample, "Cutoff", 300}};
  EXPECT_TRUE(sameBits(with, reference.run(in, rate, block, changes)));
}

// 0.25 s is sample 12000 = 25 * 480, the first of a block, and takes effect there. 0.2501 s is
// sample 12004.8, rounded to 12005, five samples into that block, so the output first differs at
// 12480.
INSTANTIATE_TEST_SUITE_P(Points, Automation,
                         testing::Values(AutomationCase{"AtBlockStart", "cutoff=300@0.25", 12000, 12000},
                                         AutomationCase{"InsideBlock", "cutoff=300@0.2501", 12005, 12480}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderTest, AutomationAtTheStartReplacesTheOptionsValue) {
  const std::vector<float> in = noise(4800, 5);
  writeAudio(path("in.wav"), {in}, 48000);
  // The cutoff is given twice, 5000 as an option and 300 as a point at time 0. If the option's
  // value reached even the first block, the two files would differ.
  ASSERT_EQ(runRender({path("in.wav"), path("a.wav"), "--cutoff", "5000", "--lowpass", "1", "--input", "0",
                       "--automate", "cutoff=300@0"})
                .code,
            0);
  ASSERT_EQ(runRender({path("in.wav"), path("b.wav"), "--cutoff", "300", "--lowpass", "1", "--input", "0"}).code, 0);
  EXPECT_TRUE(sameBits(readAudio(path("a.wav"))[0], readAudio(path("b.wav"))[0]));
}

TEST_F(RenderTest, PresetRoundTrip) {
  const std::vector<float> in = noise(9600, 11);
  writeAudio(path("in.wav"), {in}, 48000);
  const ToolRun saved = runRender({path("in.wav"), path("first.wav"), "--cutoff", "300", "--q", "2", "--input", "0",
                                   "--lowpass", "1", "--save-preset", path("p.state")});
  ASSERT_EQ(saved.code, 0) << saved.err;

  // The file holds exactly what the component reports after the same run.
  Reference reference;
  std::vector<unsigned char> state;
  // All four changes lie at sample 0, so they arrive with the first block, and the state is read
  // after the last one.
  reference.run(in, 48000, 512,
                {{0, "Cutoff", 300}, {0, "Q", 2}, {0, "Input coefficient", 0}, {0, "Lowpass coefficient", 1}}, &state);
  const std::vector<unsigned char> bytes = readFileBytes(path("p.state"));
  EXPECT_EQ(bytes.size(), 24u);
  EXPECT_EQ(bytes, state);

  // Loading it alone gives the same audio.
  const ToolRun loaded = runRender({path("in.wav"), path("second.wav"), "--preset", path("p.state")});
  ASSERT_EQ(loaded.code, 0) << loaded.err;
  EXPECT_TRUE(sameBits(readAudio(path("first.wav"))[0], readAudio(path("second.wav"))[0]));

  // Saving the settings alone, without audio, gives the same state.
  const ToolRun alone = runRender({"--preset", path("p.state"), "--save-preset", path("again.state")});
  ASSERT_EQ(alone.code, 0) << alone.err;
  EXPECT_EQ(readFileBytes(path("again.state")), bytes);
}

}  // namespace
