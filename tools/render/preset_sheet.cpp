/*
 * Measures each factory preset through the plug-in, draws the results as one SVG sheet, and turns
 * an SVG into a PNG by running the external rsvg-convert program. A preset's plain values become
 * changes at sample 0, and the impulse response taken with them gives both the curve and the gain
 * at the cutoff. Finding the converter is separate from running it, so a caller has to check for
 * an empty path in between.
 */
#include "tools/render/preset_sheet.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "tools/preset/factory_presets.h"
#include "tools/render/errors.h"
#include "tools/render/render.h"
#include "tools/render/svg_plot.h"

extern char** environ;

std::string factoryPresetSheet(const Plugin& plugin, double rate, int block) {
  std::vector<SheetPlot> plots;
  for (const FactoryPreset& preset : factoryPresets) {
    std::vector<Change> changes;
    std::array<double, paramOptions.size()> values{};
    for (size_t k = 0; k < paramOptions.size(); ++k) {
      values[k] = preset.values[k];
      changes.push_back({0, static_cast<int>(k), plugin.normalized(static_cast<int>(k), preset.values[k])});
    }
    const std::vector<double> impulse = impulseResponse(plugin, rate, block, changes, responseLength(rate), nullptr);
    // Relies on the cutoff being the first entry of paramOptions.
    const double cutoff = values[0];
    plots.push_back({responseCurve(impulse, rate, cutoff, 480),
                     {preset.name, settingsText(values), cutoff, gainAt(impulse, rate, cutoff)},
                     preset.description});
  }
  return sheetSvg("quillfilter factory presets \u00b7 magnitude responses at " + shortText(rate) + " Hz", plots);
}

std::string findRsvgConvert() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  // With <= an empty last entry counts too: for "/a:" the second round starts at 3, the string's
  // size, and looks in ".".
  for (size_t start = 0; start <= dirs.size();) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string candidate = (end > start ? dirs.substr(start, end - start) : ".") + "/rsvg-convert";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

void renderPng(const std::string& rsvgConvert, const std::string& svgPath, PendingFile& png) {
  std::vector<std::string> args = {rsvgConvert, svgPath, "-o", png.path()};
  // These pointers go into the strings of args, so args must not change before posix_spawn
  // returns.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  int status = 0;
  // The order matters: waitpid needs the pid of a successful spawn, and status means something
  // only after that wait.
  if (posix_spawn(&pid, rsvgConvert.c_str(), nullptr, nullptr, argv.data(), environ) != 0 ||
      waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw Failure(exitOutput, "cannot write " + png.target() + ": rsvg-convert failed on the SVG");
}
