// Every way a run can fail ends with its documented exit code, says what was
// wrong, and writes nothing: existing files stay as they were, no new or
// temporary file appears.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "tests/render/render_fixture.h"
#include "tools/hostkit/memory_stream.h"
#include "tools/preset/vstpreset.h"

namespace {

// The arguments are fixed before any test runs, while the scratch folder gets its name in SetUp,
// so paths are marked with "@" here and resolved in the test body.
struct ErrorCase {
  const char* name;
  std::vector<std::string> args;  // "@x" stands for the scratch folder's file x
  int code;
  const char* says;  // part of the message on standard error
};

// Shows just the expected code; the case's own name is already part of the test's name.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << "exit " << c.code; }

class RenderError : public RenderTest, public testing::WithParamInterface<ErrorCase> {};

// The stream is a temporary, so it is flushed and closed at the end of the statement and the file
// is complete before the tool is started.
void writeBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// .vstpreset files, each broken in one way; offsets as presetWrite lays them
// out: the Comp chunk at 48, the list right after it (no Info chunk).
void writeBadPresets(const std::function<std::string(const std::string&)>& path) {
  const std::string ours = "178C272195E6EEA8716FBEB299CBB687";
  // Six floats, 24 bytes, the size the module accepts. The files refused by the reader are built
  // on this valid state, so that the damage to the container is the sole reason for refusal.
  const std::vector<unsigned char> good = floatBytes({300, 1, 0, 0, 1, 0});
  // Takes the file by value and returns the changed copy, so f stays intact and the damage of one
  // file does not leak into the next.
  auto put = [](std::vector<unsigned char> f, size_t at, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) f[at + i] = static_cast<unsigned char>(v >> (8 * i));
    return f;
  };
  const std::vector<unsigned char> f = presetWrite(ours, good, "");
  // The list is at 72 and its one entry at 80, which puts the count at 76 and the chunk size at
  // 92. The whole file has 48 + 24 + 8 + 20 = 100 bytes.
  const size_t list = 48 + 24, entry = list + 8;
  std::vector<unsigned char> other = f, noComp = f, truncated = f;
  // Turns the first digit from 1 into A, still a hexadecimal digit, so the file is refused for
  // belonging to another plug-in and not for a malformed ID.
  other[8] = 'A';
  std::memcpy(&noComp[entry], "Prog", 4);
  truncated.resize(40);
  writeBytes(path("other.vstpreset"), other);
  writeBytes(path("nocomp.vstpreset"), noComp);
  writeBytes(path("truncated.vstpreset"), truncated);
  writeBytes(path("listout.vstpreset"), put(f, 40, 4096, 8));
  // The 20 bytes behind the list head hold one entry, so a count of 5 is more than the file has
  // room for.
  writeBytes(path("count.vstpreset"), put(f, list + 4, 5, 4));
  writeBytes(path("chunkout.vstpreset"), put(f, entry + 12, 1000, 8));
  // This file and the next are well-formed containers around a state that is too short or holds a
  // NaN. The reader accepts them and the refusal comes later, which is why their cases expect exit
  // code 2 where the broken containers expect 3.
  writeBytes(path("short.vstpreset"), presetWrite(ours, floatBytes({1000, 0.5f, 1, 0, 0}), ""));
  writeBytes(path("nan.vstpreset"), presetWrite(ours, floatBytes({1000, 0.5f, 1, 0, NAN, 0}), ""));
}

TEST_P(RenderError, ExitsWithItsCodeAndWritesNothing) {
  const ErrorCase& c = GetParam();
  writeAudio(path("in.wav"), {noise(4800, 1)}, 48000);
  // Text instead of audio, so that any write to the file is easy to detect afterwards.
  std::ofstream(path("existing.wav")) << "keep me";
  std::ofstream(path("notes.txt")) << "not audio at all";
  std::filesystem::create_directory(path("folder"));
  writeBytes(path("short.state"), floatBytes({1000, 0.5f, 1, 0, 0}));
  writeBytes(path("nan.state"), floatBytes({1000, 0.5f, 1, 0, NAN, 0}));
  // Six valid floats and one byte more, 25 in all: a state that is too long must be refused, not
  // cut to size.
  std::vector<unsigned char> longer = floatBytes({1000, 0.5f, 1, 0, 0, 0});
  longer.push_back(0);
  writeBytes(path("long.state"), longer);
  writeBadPresets([this](const std::string& name) { return path(name); });
  // Taken after the last input file is in place, so any name added later comes from the tool.
  const std::vector<std::string> before = files();

  std::vector<std::string> args;
  for (const std::string& a : c.args) args.push_back(a[0] == '@' ? path(a.substr(1)) : a);
  const ToolRun run = runRender(args);
  EXPECT_EQ(run.code, c.code) << run.err;
  EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  // Compares names, which reveals new, temporary and deleted files but not changed contents; the
  // next check covers those for the one file the cases name as an existing output.
  EXPECT_EQ(files(), before);
  EXPECT_EQ(readFile(path("existing.wav")), "keep me");
}

// Outputs named in every case that gets far enough to write: an existing file
// that must stay, and new files that must not appear.
std::vector<std::string> withOutputs(std::vector<std::string> args) {
  // These name three further outputs besides the audio. A failure found late, such as a refused
  // preset, must leave all of them unwritten.
  for (const char* a : {"--save-preset", "@new.state", "--response", "@new.svg", "--factory-presets", "@sheet.svg"})
    args.push_back(a);
  return args;
}

// A run that loads a preset before filtering in.wav over the existing file.
std::vector<std::string> loadingPreset(const char* preset) {
  return withOutputs({"@in.wav", "@existing.wav", "--preset", preset});
}

// The codes sort the failures: 1 for arguments that make no sense, 2 for a state the module
// refuses, 3 for input that cannot be read, 4 for output that cannot be written.
// AutomationAfterEnd belongs to the first group although it depends on the audio: in.wav has 4800
// samples at 48000 Hz, 0.1 s, and the point lies at 1 s.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderError,
    testing::Values(
        ErrorCase{"UnknownOption", {"@in.wav", "@existing.wav", "--frobnicate"}, 1, "frobnicate"},
        ErrorCase{"CutoffOutOfRange", {"@in.wav", "@existing.wav", "--cutoff", "5"}, 1, "outside 20 to 20000 Hz"},
        ErrorCase{"QNotANumber", {"@in.wav", "@existing.wav", "--q", "abc"}, 1, "not a number"},
        ErrorCase{"CutoffNaN", {"@in.wav", "@existing.wav", "--cutoff", "nan"}, 1, "not a number"},
        ErrorCase{"BlockZero", {"@in.wav", "@existing.wav", "--block", "0"}, 1, "outside 1 to 65536"},
        ErrorCase{"AutomationSyntax", {"@in.wav", "@existing.wav", "--automate", "cutoff500"}, 1, "PARAM=VALUE"},
        ErrorCase{"AutomationParameter", {"@in.wav", "@existing.wav", "--automate", "wah=1@0"}, 1, "unknown parameter"},
        ErrorCase{"AutomationRange", {"@in.wav", "@existing.wav", "--automate", "q=11@0"}, 1, "outside 0.5 to 10"},
        ErrorCase{"AutomationAfterEnd", withOutputs({"@in.wav", "@existing.wav", "--automate", "cutoff=500@1"}), 1,
                  "after the end"},
        ErrorCase{"InputWithoutOutput", {"@in.wav"}, 1, "needs an output"},
        ErrorCase{"NothingToDo", {}, 1, "nothing to do"},
        ErrorCase{"ResponseNotSvg", {"--response", "@plot.png"}, 1, ".svg"},
        ErrorCase{"MissingInput", withOutputs({"@missing.wav", "@existing.wav"}), 3, "cannot read"},
        ErrorCase{"InputNotAudio", withOutputs({"@notes.txt", "@existing.wav"}), 3, "cannot read"},
        ErrorCase{"MissingPreset", loadingPreset("@missing.state"), 3, "cannot read the preset"},
        ErrorCase{"OutputFolderMissing", withOutputs({"@in.wav", "@nowhere/out.wav"}), 4, "cannot write"},
        ErrorCase{"OutputIsAFolder", withOutputs({"@in.wav", "@folder"}), 4, "it is a folder"},
        ErrorCase{"SvgFolderMissing", {"@in.wav", "@existing.wav", "--response", "@nowhere/r.svg"}, 4, "cannot write"},
        ErrorCase{"PresetTooShort", loadingPreset("@short.state"), 2, "refused the preset"},
        ErrorCase{"PresetTooLong", loadingPreset("@long.state"), 2, "has 25"},
        ErrorCase{"PresetWithNaN", loadingPreset("@nan.state"), 2, "Bandpass coefficient is not a number"},
        ErrorCase{"PresetRefusedWithoutAudio",
                  {"--preset", "@nan.state", "--save-preset", "@new.state"},
                  2,
                  "refused the preset"},
        ErrorCase{"VstPresetOfAnotherPlugin", loadingPreset("@other.vstpreset"), 3,
                  "for another plug-in (class ID A78C272195E6EEA8716FBEB299CBB687"},
        ErrorCase{"VstPresetWithoutComp", loadingPreset("@nocomp.vstpreset"), 3, "has no Comp chunk"},
        ErrorCase{"VstPresetTruncated", loadingPreset("@truncated.vstpreset"), 3,
                  "truncated: the preset header is 48 bytes, the file has 40"},
        ErrorCase{"VstPresetListOutside", loadingPreset("@listout.vstpreset"), 3,
                  "chunk list offset 4096 lies outside the file (100 bytes)"},
        ErrorCase{"VstPresetCountBeyond", loadingPreset("@count.vstpreset"), 3,
                  "claims 5 entries, the file has room for 1"},
        ErrorCase{"VstPresetChunkOutside", loadingPreset("@chunkout.vstpreset"), 3,
                  "'Comp' chunk (offset 48, size 1000) lies outside the file (100 bytes)"},
        ErrorCase{"VstPresetCompTooShort", loadingPreset("@short.vstpreset"), 2, "this one has 20"},
        ErrorCase{"VstPresetCompWithNaN", withOutputs({"--preset", "@nan.vstpreset"}), 2,
                  "Bandpass coefficient is not a number"},
        ErrorCase{"VstPresetFolderMissing", {"--save-preset", "@nowhere/p.vstpreset"}, 4, "cannot write"},
        ErrorCase{"SheetNotSvg", {"--factory-presets", "@sheet.png"}, 1, "--factory-presets takes a file ending in .svg"},
        ErrorCase{"SheetFolderMissing", {"--factory-presets", "@nowhere/sheet.svg"}, 4, "cannot write"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderTest, MissingPluginExitsWithFive) {
  writeAudio(path("in.wav"), {noise(480, 1)}, 48000);
  const std::vector<std::string> before = files();
  // Calls runProgram directly, because runRender would append a second --plugin option with the
  // real bundle.
  const ToolRun run = runProgram(QF_QUILLRENDER, {path("in.wav"), path("out.wav"), "--plugin", path("none.vst3")});
  EXPECT_EQ(run.code, 5);
  EXPECT_NE(run.err.find("cannot load the plug-in"), std::string::npos) << run.err;
  EXPECT_EQ(files(), before);
}

TEST_F(RenderTest, HelpListsEveryOptionWithItsRange) {
  // No plug-in is named, and help must still end with code 0.
  const ToolRun run = runProgram(QF_QUILLRENDER, {"--help"});
  EXPECT_EQ(run.code, 0);
  // EXPECT lets the loop go on after a miss, so one run reports all the texts that are absent.
  for (const char* text : {"--cutoff HZ", "20 to 20000 Hz", "--q Q", "0.5 to 10", "--input X", "--lowpass L",
                           "--bandpass B", "--highpass H", "-1 to 1", "--block N", "--automate", "--preset",
                           "--save-preset", "--response", "--rate HZ", "--plugin", "Exit codes"})
    EXPECT_NE(run.out.find(text), std::string::npos) << text;
}

}  // namespace
