// Presets in both forms: .vstpreset files written and read back, the bare
// 24-byte state beside them, the factory presets loaded from the build, and
// the sheet of their responses.
#include <bit>
#include <fstream>

#include "tests/render/render_fixture.h"
#include "tools/hostkit/memory_stream.h"
#include "tools/preset/factory_presets.h"
#include "tools/preset/vstpreset.h"

namespace {

// The class id as 32 hexadecimal digits, two for each of its 16 bytes. The tests hand it to
// presetRead with a file's bytes and take an empty returned string as success.
const std::string ourId = "178C272195E6EEA8716FBEB299CBB687";

TEST_F(RenderTest, SavesVstPresetsByExtensionAndBareStatesOtherwise) {
  const std::vector<std::string> settings = {"--cutoff", "300", "--q", "2", "--input", "0", "--bandpass", "1"};
  for (const char* name : {"band.vstpreset", "band.VSTPRESET", "band.state"}) {
    // Each run starts from a fresh copy of the settings, so that the --save-preset of the name
    // before is not passed along again.
    std::vector<std::string> args = settings;
    args.push_back("--save-preset");
    args.push_back(path(name));
    const ToolRun run = runRender(args);
    ASSERT_EQ(run.code, 0) << run.err;
  }
  const std::vector<unsigned char> state = readFileBytes(path("band.state"));
  // Six floats of four bytes make the 24 bytes, in the order Cutoff, Q, Input, Lowpass, Bandpass,
  // Highpass. Lowpass and Highpass are not on the command line, so their zeros are the defaults.
  EXPECT_EQ(state, floatBytes({300, 2, 0, 0, 1, 0}));
  // Both spellings must give the container, so the extension is matched without regard to case.
  for (const char* name : {"band.vstpreset", "band.VSTPRESET"}) {
    const std::vector<unsigned char> file = readFileBytes(path(name));
    PresetContents c;
    ASSERT_EQ(presetRead(file.data(), file.size(), ourId, &c), "") << name;
    EXPECT_EQ(c.component, state) << "the Comp chunk is exactly the component's state";
    EXPECT_FALSE(c.hasController);
    EXPECT_NE(c.metaInfo.find("<Attr id=\"Name\" value=\"band\""), std::string::npos) << c.metaInfo;
    EXPECT_NE(c.metaInfo.find("value=\"Fernstride 2nd-order IIR filter example\""), std::string::npos);
  }
}

// The same settings reach the filter through either form of preset, and a
// saved .vstpreset loads back to the same values.
TEST_F(RenderTest, LoadsVstPresetsAndBareStatesAlike) {
  const std::vector<float> in = noise(9600, 5);
  writeAudio(path("in.wav"), {in}, 48000);
  // The two runs differ only in the extension, and need no audio files to save a preset. Lowpass
  // is left out here and in the reference below, so both keep its default.
  for (const char* name : {"a.vstpreset", "a.state"})
    ASSERT_EQ(runRender({"--cutoff", "2500", "--q", "3", "--input", "0.5", "--highpass", "-0.75", "--save-preset",
                         path(name)})
                  .code,
              0);
  ToolRun run = runRender({path("in.wav"), path("vst.wav"), "--preset", path("a.vstpreset")});
  ASSERT_EQ(run.code, 0) << run.err;
  run = runRender({path("in.wav"), path("bare.wav"), "--preset", path("a.state")});
  ASSERT_EQ(run.code, 0) << run.err;
  Reference reference;
  const std::vector<float> want = reference.run(
      in, 48000, 512,
      {{0, "Cutoff", 2500}, {0, "Q", 3}, {0, "Input coefficient", 0.5}, {0, "Highpass coefficient", -0.75}});
  EXPECT_TRUE(sameBits(readAudio(path("vst.wav"))[0], want));
  EXPECT_TRUE(sameBits(readAudio(path("bare.wav"))[0], want));
  // Loaded and saved again: the same file.
  run = runRender({"--preset", path("a.vstpreset"), "--save-preset", path("b.vstpreset")});
  ASSERT_EQ(run.code, 0) << run.err;
  // Only the component states are compared, so a difference between the two files' metadata would
  // not show here.
  const std::vector<unsigned char> a = readFileBytes(path("a.vstpreset")), b = readFileBytes(path("b.vstpreset"));
  PresetContents ca, cb;
  ASSERT_EQ(presetRead(a.data(), a.size(), ourId, &ca), "");
  ASSERT_EQ(presetRead(b.data(), b.size(), ourId, &cb), "");
  EXPECT_EQ(ca.component, cb.component);
}

// Every factory preset the build made, as quillrender loads it, filters like
// its table values sent as parameter changes.
TEST_F(RenderTest, FactoryPresetsFilterAsTheirValues) {
  const std::vector<float> in = noise(4800, 9);
  writeAudio(path("in.wav"), {in}, 48000);
  Reference reference;
  // The order must be that of FactoryPreset::values, since the loop below pairs titles and values
  // by index.
  const char* titles[6] = {"Cutoff", "Q", "Input coefficient", "Lowpass coefficient", "Bandpass coefficient",
                           "Highpass coefficient"};
  // The closing slash is needed because the preset's name is appended directly. The name is also
  // the file name, so renaming a preset in the table moves the file looked for here.
  const std::string folder = std::string(QF_PRESETS_DIR) + "/Quenmark/Fernstride 2nd-order IIR filter example/";
  for (const FactoryPreset& p : factoryPresets) {
    SCOPED_TRACE(p.name);
    const ToolRun run = runRender({path("in.wav"), path("out.wav"), "--preset", folder + p.name + ".vstpreset"});
    ASSERT_EQ(run.code, 0) << run.err;
    std::vector<PlainChange> changes;
    for (int k = 0; k < 6; ++k) changes.push_back({0, titles[k], p.values[k]});
    // Each run overwrites out.wav, so it is read before the next preset. The reference uses a
    // fresh component for each call, so no filter memory carries over from one preset to the next.
    EXPECT_TRUE(sameBits(readAudio(path("out.wav"))[0], reference.run(in, 48000, 512, changes)));
  }
}

TEST_F(RenderTest, FactoryPresetSheetShowsEveryPreset) {
  const ToolRun run = runRender({"--factory-presets", path("sheet.svg"), "--rate", "44100"});
  ASSERT_EQ(run.code, 0) << run.err;
  const std::string text = readFile(path("sheet.svg"));
  EXPECT_EQ(text.rfind("<?xml", 0), 0u);
  EXPECT_NE(text.find("magnitude responses at 44100 Hz"), std::string::npos);
  size_t plots = 0;
  // The search goes on one character past each hit, since starting at the hit itself would find it
  // forever.
  for (size_t at = text.find("<polyline"); at != std::string::npos; at = text.find("<polyline", at + 1)) ++plots;
  EXPECT_EQ(plots, factoryPresets.size()) << "one plot per preset";
  for (const FactoryPreset& p : factoryPresets) {
    // The bracket before and the closing tag after make the name the end of a text element that
    // starts with it, so a name that is merely part of a longer one does not pass.
    EXPECT_NE(text.find(std::string(">") + p.name + "</text>"), std::string::npos) << p.name;
    EXPECT_NE(text.find(p.description), std::string::npos) << p.name;
  }
  EXPECT_NE(text.find("Cutoff 50 Hz, Q 4, Input 0, Lowpass 1, Bandpass 0, Highpass 1"), std::string::npos);
  // The PNG beside it when rsvg-convert is there (quillrender finds it on the PATH).
  const bool png = std::ifstream(path("sheet.png")).good();
  // This holds both ways: the PNG must exist when the build found rsvg-convert, and must be absent
  // when it did not.
  EXPECT_EQ(png, !std::string(QF_RSVG_CONVERT).empty());
  if (png) {
    // A PNG file starts with the byte 0x89 followed by the letters PNG, so the P stands at index
    // 1.
    EXPECT_EQ(readFileBytes(path("sheet.png"))[1], 'P');
  }
}

}  // namespace
