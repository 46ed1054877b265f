// Build-time program: makes the factory presets from the table by loading the
// built module as a host does, so that every file holds exactly what the
// component itself saves for those values.
//   qf_make_presets BUNDLE ROOT   writes ROOT/VENDOR/CLASS NAME/NAME.vstpreset
#include <bit>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "tools/preset/factory_presets.h"
#include "tools/preset/preset_host.h"

namespace fs = std::filesystem;

namespace {

int fail(const std::string& message) {
  std::fprintf(stderr, "qf_make_presets: %s\n", message.c_str());
  return 1;
}

// The state must hold each table value as the binary32 it narrows to: a value
// outside its range, or lost on its way through the conversions, shows here.
std::string checkState(const std::vector<unsigned char>& state, const FactoryPreset& preset) {
  if (state.size() != 24) return "the state has " + std::to_string(state.size()) + " bytes, not 24";
  for (int k = 0; k < 6; ++k) {
    uint32_t bits = 0;
    for (int b = 3; b >= 0; --b) bits = bits << 8 | state[4 * k + b];
    const float want = static_cast<float>(preset.values[k]);
    if (bits != std::bit_cast<uint32_t>(want))
      return "value " + std::to_string(k) + " came back as " + std::to_string(std::bit_cast<float>(bits)) +
             ", not " + std::to_string(want);
  }
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return fail("usage: qf_make_presets BUNDLE ROOT");
  HostedModule module;
  PresetIdentity id;
  HostedController controller;
  std::string error;
  if (!module.open(argv[1], &error) || !presetIdentity(module, &id, &error) ||
      !controller.create(module.factory(), id.controller, &error))
    return fail(error);

  const fs::path folder = fs::path(argv[2]) / presetFolder(id.meta);
  std::error_code ec;
  fs::remove_all(folder, ec);  // presets renamed or dropped from the table go too
  fs::create_directories(folder, ec);
  if (ec) return fail("cannot make " + folder.string() + ": " + ec.message());

  for (const FactoryPreset& preset : factoryPresets) {
    const std::vector<unsigned char> state = presetStateFor(module, id, controller, preset.values, &error);
    if (state.empty()) return fail(std::string(preset.name) + ": " + error);
    const std::string wrong = checkState(state, preset);
    if (!wrong.empty()) return fail(std::string(preset.name) + ": " + wrong);
    PresetMeta meta = id.meta;
    meta.name = preset.name;
    const std::vector<unsigned char> file = presetWrite(id.classId, state, presetMetaInfo(meta));
    const fs::path path = folder / (presetSafeName(preset.name) + ".vstpreset");
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    out.close();
    if (!out) return fail("cannot write " + path.string());
  }
  std::printf("qf_make_presets: %zu presets in %s\n", factoryPresets.size(), folder.string().c_str());
  return 0;
}
