// The factory presets and host-written presets through the VST 3 SDK's own
// PresetFile: every factory preset loads into component and controller with
// all six values and the output of its table values, and a preset the SDK
// writes reads back in quillrender.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "factory_presets_expected.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "public.sdk/source/vst/vstpresetfile.h"
#include "sdk_checks.h"

using namespace sdktest;

namespace {

FUID fuid(const char* text) {
  FUID id;
  id.fromString(text);
  return id;
}

// Component and controller, initialized; the component set up for mono at
// 48000 Hz, not yet active.
struct Instance {
  HostApplication host;
  IComponent* component = nullptr;
  IAudioProcessor* processor = nullptr;
  IEditController* controller = nullptr;

  Instance() {
    const Pair p = create(module.factory);
    component = p.component;
    processor = p.processor;
    controller = p.controller;
    if (!processor || !controller) return;
    EXPECT_EQ(component->initialize(&host), kResultOk);
    EXPECT_EQ(controller->initialize(&host), kResultOk);
    SpeakerArrangement mono = SpeakerArr::kMono;
    EXPECT_EQ(processor->setBusArrangements(&mono, 1, &mono, 1), kResultOk);
  }
  ~Instance() {
    if (component) component->setActive(false);
    if (controller) controller->terminate();
    if (component) component->terminate();
    if (controller) controller->release();
    if (processor) processor->release();
    if (component) component->release();
  }
  // Activated at 48000 Hz; the first block from rest, the changes (may be null) in it.
  std::vector<float> run(const std::vector<float>& in, IParameterChanges* changes) {
    activate(component, processor, 48000.0);
    std::vector<float> out(in.size(), -7.0f);
    EXPECT_EQ(sdkhost::processBlock(processor, in.data(), out.data(), static_cast<int32>(in.size()), changes, 48000.0),
              kResultOk);
    return out;
  }
};

std::string presetPath(const ref::ExpectedPreset& p) {
  return std::string(QF_PRESETS_DIR) + "/" + ref::presetSubfolder + "/" + p.name + ".vstpreset";
}

std::vector<unsigned char> fileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

TEST(SdkPresets, EveryFactoryPresetLoadsWithItsValuesAndOutput) {
  REQUIRE_MODULE();
  const std::vector<float> in = ref::testSignal(2048, 99);
  for (const ref::ExpectedPreset& p : ref::expectedPresets) {
    SCOPED_TRACE(p.name);
    Instance loaded;
    IBStream* file = FileStream::open(presetPath(p).c_str(), "rb");
    ASSERT_NE(file, nullptr) << presetPath(p);
    EXPECT_TRUE(PresetFile::loadPreset(file, fuid(componentCidText), loaded.component, loaded.controller));
    file->release();
    // The controller shows the table's values, as the binary32 the state holds.
    for (int k = 0; k < 6; ++k)
      EXPECT_EQ(loaded.controller->getParamNormalized(ref::paramIds[k]),
                ref::unmap(k, static_cast<float>(p.plain[k])))
          << ref::paramTitles[k];
    // The component filters like one that got the table's values as parameter changes.
    Instance automated;
    sdkhost::ParamChanges changes;
    for (int k = 0; k < 6; ++k) changes.point(ref::paramIds[k], 0, ref::unmap(k, p.plain[k]));
    const std::vector<float> want = automated.run(in, &changes), got = loaded.run(in, nullptr);
    EXPECT_EQ(ref::firstDifference(got.data(), want.data(), in.size()), -1);
    for (int k = 0; k < 6; ++k)
      EXPECT_EQ(ref::plainFor(k, ref::unmap(k, p.plain[k])), static_cast<float>(p.plain[k])) << ref::paramTitles[k];
  }
}

// What the SDK's reader sees in our files: the component's class, a Comp
// chunk, the meta information, no controller chunk.
TEST(SdkPresets, FactoryPresetsCarryWhatTheSdkReads) {
  REQUIRE_MODULE();
  for (const ref::ExpectedPreset& p : ref::expectedPresets) {
    SCOPED_TRACE(p.name);
    IBStream* file = FileStream::open(presetPath(p).c_str(), "rb");
    ASSERT_NE(file, nullptr);
    {
      PresetFile pf(file);
      ASSERT_TRUE(pf.readChunkList());
      EXPECT_EQ(pf.getClassID(), fuid(componentCidText));
      EXPECT_TRUE(pf.contains(kComponentState));
      EXPECT_EQ(pf.getEntry(kComponentState)->size, 24);
      EXPECT_FALSE(pf.contains(kControllerState));
      int32 size = 0;
      ASSERT_TRUE(pf.readMetaInfo(nullptr, size));
      std::string xml(static_cast<size_t>(size), '\0');
      ASSERT_TRUE(pf.readMetaInfo(xml.data(), size));
      EXPECT_NE(xml.find("<Attr id=\"MediaType\" value=\"VstPreset\""), std::string::npos) << xml;
      EXPECT_NE(xml.find("<Attr id=\"Name\" value=\"" + std::string(p.name) + "\""), std::string::npos) << xml;
    }
    // Another plug-in's host refuses it.
    Instance other;
    EXPECT_FALSE(PresetFile::loadPreset(file, fuid(controllerCidText), other.component, other.controller));
    file->release();
  }
}

// A preset written by the SDK's writer (with the controller's empty chunk and
// a meta information chunk) reads back in quillrender with the same state.
TEST(SdkPresets, PresetsTheSdkWritesReadBackInQuillrender) {
  REQUIRE_MODULE();
  Instance source;
  sdkhost::ParamChanges changes;
  const double plain[6] = {2500, 3, 0.5, 0, 0, -0.75};
  for (int k = 0; k < 6; ++k) changes.point(ref::paramIds[k], 0, ref::unmap(k, plain[k]));
  source.run(ref::testSignal(64), &changes);

  char dir[] = "/tmp/qf-sdk-preset-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string saved = std::string(dir) + "/sdk.vstpreset", state = std::string(dir) + "/out.state";
  IBStream* file = FileStream::open(saved.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  const char xml[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<MetaInfo></MetaInfo>\n";
  EXPECT_TRUE(PresetFile::savePreset(file, fuid(componentCidText), source.component, source.controller, xml));
  file->release();

  const std::string command = std::string("'") + QF_QUILLRENDER + "' --plugin '" + module.bundle + "' --preset '" +
                              saved + "' --save-preset '" + state + "'";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  std::vector<unsigned char> want(24);
  for (int k = 0; k < 6; ++k) {
    const uint32_t bits = ref::floatToBits(static_cast<float>(plain[k]));
    for (int b = 0; b < 4; ++b) want[4 * k + b] = static_cast<unsigned char>(bits >> (8 * b));
  }
  EXPECT_EQ(fileBytes(state), want);
  // The SDK's file: the controller's empty chunk is there, as hosts write it.
  const std::vector<unsigned char> bytes = fileBytes(saved);
  EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("Cont"), std::string::npos);
  std::remove(saved.c_str());
  std::remove(state.c_str());
  rmdir(dir);
}

}  // namespace
