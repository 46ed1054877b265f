// The LV2 edition in a JUCE 7 host (JUCE's LV2 format, its own lilv): find
// the plug-in in the build folder, describe it, list its parameters and its
// presets as programs, then process the test signal at two block sizes for
// the defaults, every program and an automation, each bit for bit against
// quillrender (the VST 3 plug-in) at the same block size. JUCE runs the
// plug-in in place.
// Usage: juce_lv2_host LV2_DIR URI PRESETS_DIR QUILLRENDER VST3_BUNDLE WORK_DIR.
// Prints one line per failed check ("FAIL: ...").
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "factory_presets_expected.h"
#include "filter_reference.h"
#include "juce_checks.h"
#include "lv2_ports_expected.h"
#include "wav_file.h"

namespace {

int comparisons = 0;

using Instance = std::unique_ptr<juce::AudioPluginInstance>;

struct Setup {
  juce::LV2PluginFormat format;
  juce::PluginDescription desc;
  juce::String presets, quillrender, vst3;
  juce::File work;
  std::vector<float> signal;
  juce::File signalFile;
};

juce::AudioPluginInstance::HostedParameter* param(juce::AudioPluginInstance& p, const char* symbol) {
  for (auto* q : p.getParameters())
    if (auto* h = dynamic_cast<juce::AudioPluginInstance::HostedParameter*>(q))
      if (h->getParameterID() == juce::String("sym:") + symbol) return h;
  return nullptr;
}

// The normalized value JUCE maps linearly onto the port's range; each one
// used here lands exactly on the plain value meant.
void setPlain(juce::AudioPluginInstance& p, int control, double plain) {
  const ref::ExpectedPort& port = ref::lv2Ports[ref::lv2FirstControl + control];
  auto* h = param(p, port.symbol);
  check(h != nullptr, juce::String("parameter ") + port.symbol);
  if (h) h->setValueNotifyingHost(static_cast<float>((plain - port.min) / (port.max - port.min)));
}

struct Change {
  size_t frame;
  int control;
  double plain;
};

// Runs the whole signal in blocks, applying the changes due at each block's start.
std::vector<float> process(juce::AudioPluginInstance& p, const std::vector<float>& in, int block,
                           const std::vector<Change>& changes = {}) {
  std::vector<float> out(in.size(), -7.0f);
  juce::AudioBuffer<float> buffer(1, block);
  juce::MidiBuffer midi;
  for (size_t at = 0; at < in.size(); at += static_cast<size_t>(block)) {
    for (const Change& c : changes)
      if (c.frame == at) setPlain(p, c.control, c.plain);
    const int len = static_cast<int>(std::min<size_t>(static_cast<size_t>(block), in.size() - at));
    buffer.setSize(1, len, false, false, true);
    buffer.copyFrom(0, 0, &in[at], len);
    p.processBlock(buffer, midi);
    std::copy(buffer.getReadPointer(0), buffer.getReadPointer(0) + len, out.begin() + static_cast<long>(at));
  }
  return out;
}

// quillrender's output for the signal with the given extra options.
std::vector<float> reference(Setup& s, int block, const juce::StringArray& options, const juce::String& name) {
  const juce::File out = s.work.getChildFile(name + ".wav");
  juce::StringArray args = {s.quillrender, s.signalFile.getFullPathName(), out.getFullPathName(),
                            "--plugin",    s.vst3,                        "--block",
                            juce::String(block)};
  args.addArray(options);
  juce::ChildProcess tool;
  const bool ran = tool.start(args) && tool.waitForProcessToFinish(60000) && tool.getExitCode() == 0;
  check(ran, "quillrender " + args.joinIntoString(" ") + ": " + tool.readAllProcessOutput());
  std::vector<float> samples;
  const std::string e = wav::read(out.getFullPathName().toStdString(), &samples);
  check(e.empty(), e);
  return samples;
}

void compare(const std::vector<float>& got, const std::vector<float>& want, const juce::String& what) {
  ++comparisons;
  if (got.size() != want.size()) {
    check(false, what + ": " + juce::String(got.size()) + " samples against " + juce::String(want.size()));
    return;
  }
  const long at = ref::firstDifference(got.data(), want.data(), got.size());
  check(at < 0, what + ": first differing sample " + juce::String(at) +
                    (at >= 0 ? " (" + juce::String(got[at], 9) + " against " + juce::String(want[at], 9) + ")"
                             : juce::String()));
}

Instance create(Setup& s, int block) {
  juce::String error;
  Instance p = s.format.createInstanceFromDescription(s.desc, 48000.0, block, error);
  check(p != nullptr, "instance: " + error);
  if (p) p->prepareToPlay(48000.0, block);
  return p;
}

void checkDescription(const juce::PluginDescription& d) {
  checkEq(d.name, juce::String(ref::lv2Name), "name");
  checkEq(d.manufacturerName, juce::String("Quenmark"), "manufacturer");
  checkEq(d.pluginFormatName, juce::String("LV2"), "format");
  checkEq(d.numInputChannels, 1, "inputs");
  checkEq(d.numOutputChannels, 1, "outputs");
  check(!d.isInstrument, "not an instrument");
  std::printf("description: category \"%s\", version \"%s\", id %s\n", d.category.toRawUTF8(),
              d.version.toRawUTF8(), d.createIdentifierString().toRawUTF8());
}

void checkParameters(juce::AudioPluginInstance& p) {
  checkEq(p.getParameters().size(), 6, "parameter count");
  for (int c = 0; c < 6; ++c) {
    const ref::ExpectedPort& port = ref::lv2Ports[ref::lv2FirstControl + c];
    auto* h = param(p, port.symbol);
    check(h != nullptr, juce::String("parameter sym:") + port.symbol);
    if (!h) continue;
    checkEq(h->getName(128), juce::String(port.name), juce::String(port.symbol) + " name");
    // JUCE's linear mapping of the port's range, in binary32 as JUCE keeps it.
    const float def = static_cast<float>((port.def - port.min) / (port.max - port.min));
    check(std::abs(h->getDefaultValue() - def) < 1e-6f, juce::String(port.symbol) + " default " +
                                                            juce::String(h->getDefaultValue()) + ", expected " +
                                                            juce::String(def));
    checkEq(h->getText(h->getDefaultValue(), 128).getDoubleValue(), port.def, juce::String(port.symbol) + " text");
  }
}

// Programs are the presets, listed by label.
void checkPrograms(juce::AudioPluginInstance& p) {
  checkEq(p.getNumPrograms(), static_cast<int>(std::size(ref::expectedPresets)), "programs");
  juce::StringArray names;
  for (int i = 0; i < p.getNumPrograms(); ++i) names.add(p.getProgramName(i));
  for (const auto& e : ref::expectedPresets) check(names.contains(e.name), juce::String("no program ") + e.name);
  std::printf("programs: %s\n", names.joinIntoString(", ").toRawUTF8());
}

void checkRenders(Setup& s, int block) {
  const juce::String at = " in blocks of " + juce::String(block);
  {
    Instance p = create(s, block);
    if (!p) return;
    compare(process(*p, s.signal, block), reference(s, block, {}, "defaults-" + juce::String(block)),
            "defaults" + at);
  }
  // Each program by name: JUCE numbers an instance's programs in the order
  // lilv hands over the presets, which need not be the same in the next one.
  for (const auto& e : ref::expectedPresets) {
    Instance p = create(s, block);
    if (!p) return;
    int index = -1;
    for (int i = 0; i < p->getNumPrograms(); ++i)
      if (p->getProgramName(i) == e.name) index = i;
    check(index >= 0, juce::String("no program ") + e.name);
    if (index < 0) continue;
    p->setCurrentProgram(index);
    const juce::String file = s.presets + "/" + ref::presetSubfolder + "/" + e.name + ".vstpreset";
    compare(process(*p, s.signal, block),
            reference(s, block, {"--preset", file}, "program-" + juce::String(index) + "-" + juce::String(block)),
            juce::String("program ") + e.name + at);
  }
  // Changes at block boundaries 3072 and 6144 (0.064 s and 0.128 s), some
  // values set again unchanged; a value changed clears the filter's memory
  // there, one sent again does not.
  const std::vector<Change> changes = {
      {0, 0, 10010}, {0, 2, 0}, {0, 3, 1},        {3072, 1, 5.25}, {3072, 3, 1},
      {3072, 0, 10010}, {6144, 2, -0.5}, {6144, 0, 20}, {6144, 5, 0.5},
  };
  Instance p = create(s, block);
  if (!p) return;
  compare(process(*p, s.signal, block, changes),
          reference(s, block,
                    {"--cutoff", "10010", "--input", "0", "--lowpass", "1", "--automate",
                     "q=5.25@0.064,input=-0.5@0.128,cutoff=20@0.128,highpass=0.5@0.128"},
                    "automation-" + juce::String(block)),
          "automation" + at);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::printf("usage: %s LV2_DIR URI PRESETS_DIR QUILLRENDER VST3_BUNDLE WORK_DIR\n", argv[0]);
    return 2;
  }
  juce::ScopedJuceInitialiser_GUI juceInit;  // the main thread is JUCE's message thread
  const auto started = juce::Time::getMillisecondCounterHiRes();
  Setup s;
  s.presets = argv[3];
  s.quillrender = argv[4];
  s.vst3 = argv[5];
  s.work = juce::File(argv[6]);
  s.work.deleteRecursively();
  s.work.createDirectory();
  s.signal = ref::testSignal(9216, 777);
  s.signalFile = s.work.getChildFile("signal.wav");
  check(wav::write(s.signalFile.getFullPathName().toStdString(), s.signal, 48000), "cannot write the signal");

  // A folder holding only the bundle: lilv complains about every other entry
  // of a folder it searches, and the build folder has many.
  const juce::String uri(argv[2]);
  const juce::File search = s.work.getChildFile("lv2");
  search.createDirectory();
  check(juce::File(juce::String(argv[1]) + "/quillfilter.lv2").createSymbolicLink(search.getChildFile("quillfilter.lv2"), true),
        "cannot link the bundle");
  const juce::StringArray found =
      s.format.searchPathsForPlugins(juce::FileSearchPath(search.getFullPathName()), true, false);
  check(found.contains(uri), uri + " not found in " + search.getFullPathName());
  juce::OwnedArray<juce::PluginDescription> descs;
  s.format.findAllTypesForFile(descs, uri);
  checkEq(descs.size(), 1, "descriptions");
  if (descs.size() != 1) return 1;
  s.desc = *descs[0];
  checkDescription(s.desc);
  {
    Instance p = create(s, 512);
    if (!p) return 1;
    checkParameters(*p);
    checkPrograms(*p);
  }
  for (int block : {64, 512}) checkRenders(s, block);

  std::printf("juce lv2 host: %d bit-exact comparisons, %d failed checks, %.0f ms\n", comparisons, failures,
              juce::Time::getMillisecondCounterHiRes() - started);
  return failures == 0 ? 0 : 1;
}
