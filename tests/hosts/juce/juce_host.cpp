// The plug-in in a JUCE 7 host: scan, describe, list parameters, prepare at
// several rates and block sizes, process under automation through JUCE's
// parameter API, and carry the state into a second instance.
// Then the factory presets through JUCE's setStateFromVSTPresetFile, and a
// preset JUCE writes read back in quillrender.
// Usage: juce_host BUNDLE PRESETS_DIR QUILLRENDER. Prints one line per failed
// check ("FAIL: ...").
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "factory_presets_expected.h"
#include "filter_reference.h"
#include "juce_checks.h"

namespace {

using Instance = std::unique_ptr<juce::AudioPluginInstance>;

// Parameters by VST 3 ID, as JUCE advises (its index need not be the plug-in's).
juce::AudioPluginInstance::HostedParameter* param(juce::AudioPluginInstance& p, uint32_t id) {
  for (auto* q : p.getParameters())
    if (auto* h = dynamic_cast<juce::AudioPluginInstance::HostedParameter*>(q))
      if (h->getParameterID() == juce::String(static_cast<juce::int64>(id))) return h;
  return nullptr;
}

void setAll(juce::AudioPluginInstance& p, const double (&normalized)[6]) {
  for (int k = 0; k < 6; ++k)
    if (auto* h = param(p, ref::paramIds[k])) h->setValueNotifyingHost(static_cast<float>(normalized[k]));
}

// Runs samples [from, from + n) of in through the instance in blocks of the given size.
void run(juce::AudioPluginInstance& p, const std::vector<float>& in, std::vector<float>& out, size_t from, size_t n,
         int block) {
  juce::AudioBuffer<float> buffer(1, block);
  juce::MidiBuffer midi;
  for (size_t at = from; at < from + n; at += static_cast<size_t>(block)) {
    const int len = static_cast<int>(std::min<size_t>(static_cast<size_t>(block), from + n - at));
    buffer.setSize(1, len, false, false, true);
    buffer.copyFrom(0, 0, &in[at], len);
    p.processBlock(buffer, midi);
    std::copy(buffer.getReadPointer(0), buffer.getReadPointer(0) + len, out.begin() + static_cast<long>(at));
  }
}

void checkBits(const std::vector<float>& got, const std::vector<float>& want, size_t from, size_t n,
               const juce::String& what) {
  const long at = ref::firstDifference(&got[from], &want[from], n);
  check(at < 0, what + ": first differing sample " + juce::String(at));
}

double rms(const std::vector<float>& x, size_t from, size_t n) {
  double s = 0.0;
  for (size_t i = from; i < from + n; ++i) s += static_cast<double>(x[i]) * x[i];
  return std::sqrt(s / static_cast<double>(n));
}

void checkDescription(const juce::PluginDescription& d) {
  checkEq(d.name, juce::String("Fernstride 2nd-order IIR filter example"), "name");
  checkEq(d.manufacturerName, juce::String("Quenmark"), "manufacturer");
  checkEq(d.category, juce::String("Fx|Filter"), "category");
  checkEq(d.version, juce::String("1.3.0.1"), "version");
  checkEq(d.pluginFormatName, juce::String("VST3"), "format");
  checkEq(d.numInputChannels, 1, "inputs");
  checkEq(d.numOutputChannels, 1, "outputs");
  check(!d.isInstrument, "not an instrument");
}

void checkParameters(juce::AudioPluginInstance& p) {
  checkEq(p.getParameters().size(), 6, "parameter count");
  check(p.getBypassParameter() == nullptr, "no bypass parameter");
  const char* units[6] = {"Hz", "", "", "", "", ""};
  const double defaults[6] = {ref::cutoffDefaultNormalized, 0.0, 1.0, 0.5, 0.5, 0.5};
  for (int k = 0; k < 6; ++k) {
    auto* h = param(p, ref::paramIds[k]);
    check(h != nullptr, juce::String("parameter ") + ref::paramTitles[k]);
    if (!h) continue;
    checkEq(h->getName(128), juce::String(ref::paramTitles[k]), "title");
    checkEq(h->getLabel(), juce::String(units[k]), juce::String(ref::paramTitles[k]) + " units");
    checkEq(h->getDefaultValue(), static_cast<float>(defaults[k]), juce::String(ref::paramTitles[k]) + " default");
    checkEq(h->getValue(), static_cast<float>(defaults[k]), juce::String(ref::paramTitles[k]) + " value");
    check(h->isAutomatable(), juce::String(ref::paramTitles[k]) + " automatable");
    check(!h->isDiscrete(), juce::String(ref::paramTitles[k]) + " continuous");
  }
  struct Text {
    int position;
    float normalized;
    const char* text;
  };
  const Text texts[] = {{0, 0.0f, "20.00"}, {0, 1.0f, "19999.99"}, {1, 0.0f, "0.50"},
                        {1, 0.5f, "5.24"},  {1, 1.0f, "10.00"},    {2, 0.25f, "-0.50"},
                        {3, 0.5f, "0.00"},  {4, 0.0f, "-1.00"},    {5, 1.0f, "1.00"}};
  for (const Text& t : texts)
    if (auto* h = param(p, ref::paramIds[t.position]))
      checkEq(h->getText(t.normalized, 128), juce::String(t.text),
              juce::String(ref::paramTitles[t.position]) + " text of " + juce::String(t.normalized));
  if (auto* h = param(p, ref::paramIds[0])) {
    checkEq(h->getValueForText("1000"), static_cast<float>(ref::cutoffDefaultNormalized), "Cutoff from \"1000\"");
    checkEq(h->getValueForText("20000"), 1.0f, "Cutoff from \"20000\"");
  }
  if (auto* h = param(p, ref::paramIds[3])) checkEq(h->getValueForText("-0.5"), 0.25f, "Lowpass from \"-0.5\"");
}

// Defaults at the two reference rates, bit for bit, for block sizes from 1 to
// 4096; other rates must at least stay finite.
void checkRatesAndBlocks(juce::AudioPluginInstance& p) {
  const std::vector<float> in = ref::testSignal(4096);
  const int blocks[] = {1, 64, 480, 4096};
  for (double rate : {44100.0, 48000.0, 96000.0}) {
    for (int block : blocks) {
      p.prepareToPlay(rate, block);
      checkEq(p.getTotalNumInputChannels(), 1, "input channels");
      checkEq(p.getTotalNumOutputChannels(), 1, "output channels");
      std::vector<float> out(in.size(), -7.0f);
      run(p, in, out, 0, in.size(), block);
      const juce::String what = "defaults at " + juce::String(rate) + " Hz, blocks of " + juce::String(block);
      if (rate == 44100.0)
        checkBits(out, ref::render(ref::passthrough44k().coeffs, in), 0, in.size(), what);
      else if (rate == 48000.0)
        checkBits(out, ref::render(ref::passthrough48k().coeffs, in), 0, in.size(), what);
      else
        check(std::all_of(out.begin(), out.end(), [](float v) { return std::isfinite(v); }), what + " finite");
      p.releaseResources();
    }
  }
}

// JUCE sends each change as one point at the start of the next block; every
// change reaching the filter restarts it from rest.
void checkAutomation(juce::AudioPluginInstance& p) {
  const int block = 512;
  p.prepareToPlay(48000.0, block);
  const ref::Setting high = ref::highpass48k();
  const std::vector<float> in = ref::testSignal(16 * block, 4242);
  std::vector<float> out(in.size(), -7.0f);

  run(p, in, out, 0, 2 * block, block);
  checkBits(out, ref::render(ref::passthrough48k().coeffs, in), 0, 2 * block, "defaults before automation");

  setAll(p, high.normalized);
  for (int k = 0; k < 6; ++k)
    if (auto* h = param(p, ref::paramIds[k]))
      checkEq(h->getValue(), static_cast<float>(high.normalized[k]), juce::String(ref::paramTitles[k]) + " set");
  run(p, in, out, 2 * block, 4 * block, block);
  const std::vector<float> tail(in.begin() + 2 * block, in.begin() + 6 * block);
  const std::vector<float> want = ref::render(high.coeffs, tail);
  checkBits(std::vector<float>(out.begin() + 2 * block, out.begin() + 6 * block), want, 0, want.size(),
            "highpass after automation");

  // A sweep of Q and the mix, one value per block.
  for (int b = 6; b < 12; ++b) {
    if (auto* q = param(p, ref::paramIds[1])) q->setValueNotifyingHost(static_cast<float>(b - 6) / 5.0f);
    if (auto* x = param(p, ref::paramIds[2])) x->setValueNotifyingHost(static_cast<float>(b) / 12.0f);
    run(p, in, out, static_cast<size_t>(b) * block, block, block);
  }
  check(std::all_of(out.begin() + 6 * block, out.begin() + 12 * block, [](float v) { return std::isfinite(v); }),
        "sweep output finite");
  if (auto* q = param(p, ref::paramIds[1]))
    checkEq(q->getText(q->getValue(), 128), juce::String("10.00"), "Q after sweep");

  // Back to the exact highpass: from rest again.
  setAll(p, high.normalized);
  run(p, in, out, 12 * block, 4 * block, block);
  const std::vector<float> last(in.begin() + 12 * block, in.end());
  const std::vector<float> want2 = ref::render(high.coeffs, last);
  checkBits(std::vector<float>(out.begin() + 12 * block, out.end()), want2, 0, want2.size(), "highpass again");
  p.releaseResources();
}

// A lowpass near 500 Hz keeps 100 Hz and removes 8000 Hz.
void checkLowpassAttenuates(juce::AudioPluginInstance& p) {
  const double rate = 48000.0;
  const double lowpass[6] = {
      std::log(500.0 / 20.0) / ref::cutoffLogRatio, ref::lowpassQNormalized(), 0.5, 1.0, 0.5, 0.5};
  for (double hz : {100.0, 8000.0}) {
    p.prepareToPlay(rate, 256);
    setAll(p, lowpass);
    std::vector<float> in(9600), out(in.size());
    for (size_t i = 0; i < in.size(); ++i)
      in[i] = static_cast<float>(0.5 * std::sin(2.0 * juce::MathConstants<double>::pi * hz * i / rate));
    run(p, in, out, 0, in.size(), 256);
    const double gain = rms(out, 4800, 4800) / rms(in, 4800, 4800);
    if (hz < 1000.0)
      check(gain > 0.95 && gain < 1.05, "lowpass passes 100 Hz, gain " + juce::String(gain));
    else
      check(gain < 0.01, "lowpass removes 8000 Hz, gain " + juce::String(gain));
    p.releaseResources();
  }
}

// The saved state holds the component's 24 bytes and no controller part.
void checkStateBlob(const juce::MemoryBlock& blob, const float (&plain)[6]) {
  auto xml = juce::AudioProcessor::getXmlFromBinary(blob.getData(), static_cast<int>(blob.getSize()));
  check(xml != nullptr && xml->hasTagName("VST3PluginState"), "state is JUCE's VST3PluginState");
  if (!xml) return;
  auto* component = xml->getChildByName("IComponent");
  check(component != nullptr, "state has an IComponent part");
  check(xml->getChildByName("IEditController") == nullptr, "state has no IEditController part");
  if (!component) return;
  juce::MemoryBlock bytes;
  check(bytes.fromBase64Encoding(component->getAllSubText()), "IComponent part decodes");
  checkEq(static_cast<int>(bytes.getSize()), 24, "component state size");
  if (bytes.getSize() != 24) return;
  for (int k = 0; k < 6; ++k) {
    uint32_t bits = 0;
    for (int b = 3; b >= 0; --b) bits = (bits << 8) | static_cast<uint8_t>(bytes[static_cast<size_t>(4 * k + b)]);
    check(bits == ref::floatToBits(plain[k]), juce::String("saved ") + ref::paramTitles[k]);
  }
}

void checkStateRoundTrip(juce::VST3PluginFormat& format, const juce::PluginDescription& desc,
                         juce::AudioPluginInstance& p) {
  const double mix[6] = {0.3, 0.4, 0.75, 0.25, 1.0, 0.625};
  p.prepareToPlay(48000.0, 256);
  setAll(p, mix);
  const std::vector<float> in = ref::testSignal(2048, 77);
  std::vector<float> first(in.size()), second(in.size());
  // One block first: the component learns JUCE's changes only in process.
  run(p, in, first, 0, 256, 256);
  juce::MemoryBlock blob;
  p.getStateInformation(blob);
  // JUCE's parameter values are floats; the plug-in maps the widened value.
  float plain[6];
  for (int k = 0; k < 6; ++k) plain[k] = ref::plainFor(k, static_cast<float>(mix[k]));
  checkStateBlob(blob, plain);

  juce::String error;
  Instance q = format.createInstanceFromDescription(desc, 48000.0, 256, error);
  check(q != nullptr, "second instance: " + error);
  if (!q) return;
  q->setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
  // The restored controller reports the saved binary32 values, normalized again.
  for (int k = 0; k < 6; ++k)
    if (auto* b = param(*q, ref::paramIds[k]))
      checkEq(b->getValue(), static_cast<float>(ref::unmap(k, plain[k])),
              juce::String("restored ") + ref::paramTitles[k]);
  // Both from rest: the same rate and block size after a fresh activation.
  p.releaseResources();
  p.prepareToPlay(48000.0, 256);
  q->prepareToPlay(48000.0, 256);
  run(p, in, first, 0, in.size(), 256);
  run(*q, in, second, 0, in.size(), 256);
  checkBits(second, first, 0, in.size(), "restored instance output");
  juce::MemoryBlock again;
  q->getStateInformation(again);
  checkStateBlob(again, plain);
  q->releaseResources();
  p.releaseResources();
}

// The component state of six plain values, as JUCE keeps it for a VST 3 plug-in.
juce::MemoryBlock juceState(const float (&plain)[6]) {
  juce::MemoryBlock bytes;
  for (float v : plain) {
    const uint32_t bits = ref::floatToBits(v);
    for (int b = 0; b < 4; ++b) bytes.append(&reinterpret_cast<const char*>(&bits)[b], 1);
  }
  juce::XmlElement state("VST3PluginState");
  state.createNewChildElement("IComponent")->addTextElement(bytes.toBase64Encoding());
  juce::MemoryBlock blob;
  juce::AudioProcessor::copyXmlToBinary(state, blob);
  return blob;
}

// Every factory preset through setStateFromVSTPresetFile: the state the
// instance then saves holds the table's six values, and its output is that of
// an instance given those values as a JUCE state.
void checkFactoryPresets(juce::VST3PluginFormat& format, const juce::PluginDescription& desc, const char* presets) {
  const std::vector<float> in = ref::testSignal(2048, 31);
  for (const ref::ExpectedPreset& e : ref::expectedPresets) {
    const juce::String name(e.name);
    const juce::File file = juce::File(presets).getChildFile(ref::presetSubfolder).getChildFile(name + ".vstpreset");
    juce::MemoryBlock bytes;
    check(file.loadFileAsData(bytes), name + ": cannot read " + file.getFullPathName());
    juce::String error;
    Instance loaded = format.createInstanceFromDescription(desc, 48000.0, 256, error);
    Instance restored = format.createInstanceFromDescription(desc, 48000.0, 256, error);
    check(loaded != nullptr && restored != nullptr, name + ": instances: " + error);
    if (!loaded || !restored) return;
    // JUCE 7 marks this call deprecated in favour of its extensions' setPreset,
    // to which it hands the file; both end in the SDK's PresetFile::loadPreset.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    check(juce::VST3PluginFormat::setStateFromVSTPresetFile(loaded.get(), bytes), name + ": preset refused");
#pragma GCC diagnostic pop
    float plain[6];
    for (int k = 0; k < 6; ++k) plain[k] = static_cast<float>(e.plain[k]);
    // JUCE re-reads its parameter values only on the plug-in's restartComponent,
    // which this plug-in never calls, so what it shows for the loaded instance
    // is left alone here; the state it saves and a copy restored from the
    // table's values carry the preset.
    juce::MemoryBlock blob;
    loaded->getStateInformation(blob);
    checkStateBlob(blob, plain);
    const juce::MemoryBlock state = juceState(plain);
    restored->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    for (int k = 0; k < 6; ++k)
      if (auto* h = param(*restored, ref::paramIds[k]))
        checkEq(h->getValue(), static_cast<float>(ref::unmap(k, plain[k])), name + " " + ref::paramTitles[k]);
    std::vector<float> got(in.size()), want(in.size());
    loaded->prepareToPlay(48000.0, 256);
    restored->prepareToPlay(48000.0, 256);
    run(*loaded, in, got, 0, in.size(), 256);
    run(*restored, in, want, 0, in.size(), 256);
    checkBits(got, want, 0, in.size(), name + " output");
    loaded->releaseResources();
    restored->releaseResources();
  }
}

// A preset JUCE writes through the SDK's writer reads back in quillrender.
void checkJucePresetInQuillrender(juce::AudioPluginInstance& p, const char* bundle, const char* quillrender) {
  struct Preset : juce::ExtensionsVisitor {
    juce::MemoryBlock bytes;
    void visitVST3Client(const VST3Client& client) override { bytes = client.getPreset(); }
  } preset;
  const double mix[6] = {0.3, 0.4, 0.75, 0.25, 1.0, 0.625};
  p.prepareToPlay(48000.0, 256);
  setAll(p, mix);
  std::vector<float> in(256, 0.0f), out(256);
  run(p, in, out, 0, 256, 256);  // the component learns JUCE's changes in process
  p.getExtensions(preset);
  p.releaseResources();
  check(preset.bytes.getSize() > 48, "JUCE wrote no preset");
  const juce::File dir = juce::File::createTempFile("qf-juce-preset");
  dir.createDirectory();
  const juce::File saved = dir.getChildFile("juce.vstpreset"), state = dir.getChildFile("out.state");
  saved.replaceWithData(preset.bytes.getData(), preset.bytes.getSize());
  juce::ChildProcess tool;
  const juce::StringArray args = {quillrender, "--plugin", bundle, "--preset", saved.getFullPathName(),
                                  "--save-preset", state.getFullPathName()};
  check(tool.start(args) && tool.waitForProcessToFinish(30000) && tool.getExitCode() == 0,
        "quillrender refused JUCE's preset: " + tool.readAllProcessOutput());
  juce::MemoryBlock bytes;
  state.loadFileAsData(bytes);
  checkEq(static_cast<int>(bytes.getSize()), 24, "state from JUCE's preset");
  for (int k = 0; k < 6 && bytes.getSize() == 24; ++k) {
    uint32_t bits = 0;
    for (int b = 3; b >= 0; --b) bits = (bits << 8) | static_cast<uint8_t>(bytes[static_cast<size_t>(4 * k + b)]);
    check(bits == ref::floatToBits(ref::plainFor(k, static_cast<float>(mix[k]))),
          juce::String("quillrender's ") + ref::paramTitles[k] + " from JUCE's preset");
  }
  dir.deleteRecursively();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::printf("usage: %s BUNDLE PRESETS_DIR QUILLRENDER\n", argv[0]);
    return 2;
  }
  juce::ScopedJuceInitialiser_GUI juceInit;  // the main thread is JUCE's message thread
  const auto started = juce::Time::getMillisecondCounterHiRes();
  juce::VST3PluginFormat format;
  juce::OwnedArray<juce::PluginDescription> found;
  format.findAllTypesForFile(found, juce::String(argv[1]));
  checkEq(found.size(), 1, "classes found by the scan");
  if (found.size() != 1) return 1;
  const juce::PluginDescription desc = *found[0];
  checkDescription(desc);

  juce::String error;
  Instance p = format.createInstanceFromDescription(desc, 48000.0, 512, error);
  check(p != nullptr, "instance: " + error);
  if (!p) return 1;
  checkParameters(*p);
  checkRatesAndBlocks(*p);
  checkAutomation(*p);
  checkLowpassAttenuates(*p);
  checkStateRoundTrip(format, desc, *p);
  checkFactoryPresets(format, desc, argv[2]);
  checkJucePresetInQuillrender(*p, argv[1], argv[3]);
  p.reset();

  std::printf("juce host: %d failed checks, %.0f ms\n", failures, juce::Time::getMillisecondCounterHiRes() - started);
  return failures == 0 ? 0 : 1;
}
