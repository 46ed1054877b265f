/*
 * Loads the plug-in's module, keeps one controller for the settings and makes a new component on
 * each call to component(). A preset goes to both sides: loadPreset stores its state, tries it on
 * a component, then gives it to the controller, and later components start from the stored copy.
 * Values set through setValue reach the controller alone, so they must be sent to a component some
 * other way. presetFile works in the opposite direction and wraps a state for saving.
 */
#include "tools/render/plugin.h"

#include <cmath>
#include <cstring>
#include <filesystem>

#include "tools/hostkit/memory_stream.h"
#include "tools/render/errors.h"

using namespace vst3;

namespace {

// What a refused state most likely got wrong, from the host's side of the bytes.
std::string stateHint(const std::vector<unsigned char>& state) {
  if (state.size() != sheet::stateSize)
    return "a state is 24 bytes (six 32-bit floats), this one has " + std::to_string(state.size());
  // After the size test the six floats lie at byte offsets 0, 4, up to 20. memcpy reads them
  // without needing the bytes to be aligned for a float.
  for (size_t k = 0; k < 6; ++k) {
    float v;
    std::memcpy(&v, state.data() + 4 * k, 4);
    if (std::isnan(v)) return std::string("the value for ") + paramOptions[k].title + " is not a number";
  }
  return "the plug-in gave no reason";
}

}  // namespace

Plugin::Plugin(const std::string& bundle) {
  std::string error;
  if (!module_.open(bundle, &error)) throw Failure(exitPlugin, "cannot load the plug-in: " + error);
  if (!presetIdentity(module_, &identity_, &error)) throw Failure(exitPlugin, "the plug-in's " + error);
  if (!controller_.create(module_.factory(), identity_.controller, &error)) throw Failure(exitPlugin, error);
  // Parameters are looked up by title, so ids_ follows the order of paramOptions and a plug-in
  // lacking one is turned down here.
  for (size_t i = 0; i < paramOptions.size(); ++i) {
    const HostedParameter* p = controller_.find(paramOptions[i].title);
    if (!p) throw Failure(exitPlugin, std::string("the plug-in has no parameter \"") + paramOptions[i].title + "\"");
    ids_[i] = p->id;
  }
}

double Plugin::normalized(int param, double plain) const {
  IEditController* c = controller_.controller();
  return c->vtbl->plainParamToNormalized(c, ids_[param], plain);
}

void Plugin::loadPreset(const std::vector<unsigned char>& file, const std::string& name) {
  // Without the magic the bytes are taken as a bare state and the plug-in judges them; with it, a
  // broken file or another class ID ends as exitInput before the plug-in is given any state.
  std::vector<unsigned char> state = file;
  if (presetHasMagic(file.data(), file.size())) {
    PresetContents contents;
    const std::string wrong = presetRead(file.data(), file.size(), identity_.classId, &contents);
    if (!wrong.empty()) throw Failure(exitInput, "the preset " + name + " cannot be used: " + wrong);
    state = contents.component;
  }
  // Stored before component() is called, since that reads both; the component made there is
  // dropped at once and only serves to throw if setState refuses.
  preset_ = state;
  presetName_ = name;
  component(48000, 64);  // the component's verdict on the state comes first
  IEditController* c = controller_.controller();
  MemoryStream stream(state);
  const tresult r = c->vtbl->setComponentState(c, stream.stream());
  if (r != kResultOk)
    throw Failure(exitRefused, "the plug-in refused the preset " + name + " (setComponentState: " + resultName(r) +
                                   "): " + stateHint(state));
}

void Plugin::setValue(int param, double plain) {
  IEditController* c = controller_.controller();
  c->vtbl->setParamNormalized(c, ids_[param], normalized(param, plain));
}

std::array<double, paramOptions.size()> Plugin::values() const {
  IEditController* c = controller_.controller();
  std::array<double, paramOptions.size()> out{};
  for (size_t i = 0; i < paramOptions.size(); ++i)
    out[i] = c->vtbl->normalizedParamToPlain(c, ids_[i], c->vtbl->getParamNormalized(c, ids_[i]));
  return out;
}

std::unique_ptr<HostedComponent> Plugin::component(double rate, int block) const {
  auto component = std::make_unique<HostedComponent>();
  std::string error;
  if (!component->create(module_.factory(), identity_.component, rate, block, &error))
    throw Failure(exitPlugin, error);
  // The name is tested too, so that an empty preset file is still handed to setState instead of
  // passing as no preset.
  if (!preset_.empty() || !presetName_.empty()) {
    const tresult r = component->setState(preset_);
    if (r != kResultOk)
      throw Failure(exitRefused, "the plug-in refused the preset " + presetName_ + " (setState: " + resultName(r) +
                                     "): " + stateHint(preset_));
  }
  return component;
}

std::vector<unsigned char> Plugin::presetFile(const std::vector<unsigned char>& state, const std::string& path) const {
  const std::filesystem::path p(path);
  std::string extension = p.extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Compared in lower case, so "Warm.VSTPRESET" is wrapped as well, with "Warm" as its name; other
  // endings get the bare state.
  if (extension != ".vstpreset") return state;
  PresetMeta meta = identity_.meta;
  meta.name = p.stem().string();
  return presetWrite(identity_.classId, state, presetMetaInfo(meta));
}

std::string settingsText(const std::array<double, paramOptions.size()>& values) {
  static const char* const names[] = {"Cutoff", "Q", "Input", "Lowpass", "Bandpass", "Highpass"};
  std::string text;
  for (size_t i = 0; i < paramOptions.size(); ++i) {
    char number[32];
    // Three significant digits read well; cutoffs keep theirs up to six.
    std::snprintf(number, sizeof number, i == 0 ? "%.6g" : "%.3g", values[i]);
    // A negative zero prints as "-0" and is shown as "0". A cutoff of 1234 stays "1234", where
    // three digits would give "1.23e+03".
    text += (i ? ", " : "") + std::string(names[i]) + " " + (std::strcmp(number, "-0") == 0 ? "0" : number) +
            (*paramOptions[i].unit ? std::string(" ") + paramOptions[i].unit : "");
  }
  return text;
}
