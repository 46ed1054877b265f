// The quillfilter plug-in as quillrender uses it: the bundle loaded, the
// classes found by category, the controller for value conversions, and
// components created on demand with the run's preset.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "tools/hostkit/plugin_host.h"
#include "tools/preset/preset_host.h"
#include "tools/render/params.h"

class Plugin {
 public:
  // Loads the bundle and creates the controller; throws Failure(exitPlugin).
  explicit Plugin(const std::string& bundle);

  vst3::ParamID id(int param) const { return ids_[param]; }
  // A plain value as the controller converts it for the host.
  double normalized(int param, double plain) const;

  // Loads the preset into the controller too, so that it reports the preset's
  // values; throws Failure(exitRefused) if the controller refuses it. A file
  // that starts with "VST3" is a .vstpreset whose Comp chunk is the state; one
  // that is broken or for another plug-in throws Failure(exitInput).
  void loadPreset(const std::vector<unsigned char>& file, const std::string& name);
  // The state as a file to save at `path`: a .vstpreset named after the file
  // when its name ends in .vstpreset, otherwise the bare state.
  std::vector<unsigned char> presetFile(const std::vector<unsigned char>& state, const std::string& path) const;
  const PresetIdentity& identity() const { return identity_; }
  // Applies plain values to the controller's copy, as a host's view would.
  void setValue(int param, double plain);
  // The controller's current plain values, in paramOptions order.
  std::array<double, paramOptions.size()> values() const;

  // A component set up for this rate and block size, with the preset loaded if
  // there is one; throws Failure(exitPlugin), or Failure(exitRefused) when the
  // component refuses the preset.
  std::unique_ptr<HostedComponent> component(double rate, int block) const;

 private:
  HostedModule module_;
  PresetIdentity identity_;
  HostedController controller_;
  std::array<vst3::ParamID, paramOptions.size()> ids_{};
  std::vector<unsigned char> preset_;
  std::string presetName_;
};

// "Cutoff 1000 Hz, Q 0.707, Input 0, Lowpass 1, Bandpass 0, Highpass 0"
std::string settingsText(const std::array<double, paramOptions.size()>& values);
