// The plug-in's side of preset files, seen from a host: the names and class
// ID a preset carries, and a component state made from plain values the way
// a host makes one (controller conversions, parameter changes in a process
// call, getState).
#pragma once

#include <string>
#include <vector>

#include "tools/hostkit/plugin_host.h"
#include "tools/preset/vstpreset.h"

struct PresetIdentity {
  vst3::Uid component{}, controller{};
  std::string classId;  // the component's, as preset files spell it
  PresetMeta meta;      // everything but the preset's name
};

// The first audio effect class of the factory, its controller and their names.
bool presetIdentity(const HostedModule& module, PresetIdentity* identity, std::string* error);

// The component state for six plain values in parameter order: each sent as
// its controller-converted normalized value at the start of a block, then
// the component's getState. Empty, with *error set, when a step fails.
std::vector<unsigned char> presetStateFor(const HostedModule& module, const PresetIdentity& identity,
                                          const HostedController& controller, const double plain[6],
                                          std::string* error);

// The folder below the presets root where hosts look for this plug-in's
// presets: VENDOR/CLASS NAME, each with \ * ? / : < > | replaced by _.
std::string presetFolder(const PresetMeta& meta);
