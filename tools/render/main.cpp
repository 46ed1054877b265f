// quillrender: a command-line host for the quillfilter VST 3 plug-in. It loads
// the bundle as a host does and filters audio files, draws the response and
// reads and writes presets. Run with --help for the options.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>

#include "tools/hostkit/module_loader.h"
#include "tools/render/audio_file.h"
#include "tools/render/errors.h"
#include "tools/render/options.h"
#include "tools/render/pending_file.h"
#include "tools/render/plugin.h"
#include "tools/render/preset_sheet.h"
#include "tools/render/progress.h"
#include "tools/render/render.h"
#include "tools/render/response.h"
#include "tools/render/svg_plot.h"

namespace {

// Returns the bytes untouched; Plugin::loadPreset later tells a preset file from a bare state by
// its magic.
std::vector<unsigned char> readPreset(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw Failure(exitInput, "cannot read the preset " + path);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) throw Failure(exitInput, "cannot read the preset " + path);
  return bytes;
}

std::string dbfs(double level) {
  // Silence has no logarithm to print, so zero is answered apart; a level of 0.5 gives 20 *
  // log10(0.5), "-6.0 dBFS".
  if (level <= 0) return "-inf dBFS";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f dBFS", 20 * std::log10(level));
  return text;
}

std::string renderSummary(const Options& o, const AudioReader& reader, const RenderStats& stats, int format) {
  char head[128];
  // The length comes from the render's own frame count over the reader's rate: 96000 frames at
  // 48000 Hz print as 2.00 s.
  std::snprintf(head, sizeof head, ": %.2f s, %d ch, %d Hz, %s; ", static_cast<double>(stats.frames) / reader.rate(),
                reader.channels(), reader.rate(), formatName(format).c_str());
  return o.in + " -> " + o.out + head + "in peak " + dbfs(stats.in.peak) + " RMS " + dbfs(stats.in.rms()) +
         ", out peak " + dbfs(stats.out.peak) + " RMS " + dbfs(stats.out.rms());
}

int run(const Options& o) {
  // Inputs first: nothing is loaded or written when they cannot be read.
  std::unique_ptr<AudioReader> reader;
  if (!o.in.empty()) reader = std::make_unique<AudioReader>(o.in);
  std::vector<unsigned char> preset;
  if (!o.preset.empty()) preset = readPreset(o.preset);

  std::string bundle = o.plugin.empty() ? findBundle() : o.plugin;
  if (bundle.empty()) {
    std::string looked;
    for (const std::string& candidate : bundleCandidates()) looked += "\n  " + candidate;
    throw Failure(exitPlugin, "no quillfilter.vst3 found; looked for" + looked + "\nName one with --plugin PATH.");
  }
  Plugin plugin(bundle);
  // The preset goes in before the single settings, so an option given beside --preset overrides
  // the preset's value; values then reads back the outcome of both.
  if (!o.preset.empty()) plugin.loadPreset(preset, o.preset);
  for (size_t i = 0; i < paramOptions.size(); ++i)
    if (o.settings[i]) plugin.setValue(static_cast<int>(i), *o.settings[i]);
  const auto values = plugin.values();

  Options settingsOnly = o;
  // Automation belongs to the render alone; the response and a preset saved without any run use
  // the fixed settings.
  settingsOnly.automation.clear();
  // Until commit() below, an exception destroys this set, and with it the temporary files are
  // removed.
  PendingFiles outputs;
  std::vector<unsigned char> state;
  std::vector<unsigned char>* stateWanted = o.savePreset.empty() ? nullptr : &state;
  std::string summary, tables;

  if (reader) {
    const std::vector<Change> changes = schedule(o, plugin, reader->rate(), reader->frames());
    PendingFile& out = outputs.add(o.out);
    const int format = outputFormat(o.out, reader->format(), reader->channels());
    AudioWriter writer(out.path(), o.out, format, reader->channels(), reader->rate());
    Progress progress(reader->frames(), reader->rate());
    const RenderStats stats = renderFile(plugin, *reader, writer, o.block, changes, &progress, stateWanted);
    progress.finish();
    // Closed before the commit at the end, so data that fails to reach the file throws while the
    // target is still untouched.
    writer.close();
    summary = renderSummary(o, *reader, stats, format);
  }

  if (!o.response.empty()) {
    const double rate = o.rate ? *o.rate : reader ? reader->rate() : 48000.0;
    const std::vector<Change> initial = schedule(settingsOnly, plugin, rate, -1);
    // The state to save is asked for here only if the render left none, so the end of a render
    // takes precedence over the impulse run.
    const std::vector<double> impulse =
        impulseResponse(plugin, rate, o.block, initial, responseLength(rate), state.empty() ? stateWanted : nullptr);
    const std::string settings = settingsText(values);
    for (const std::string& target : o.response) {
      if (target == "-") {
        // Held back until the outputs are committed, so a failure prints no table.
        tables += octaveTable(impulse, rate, values[0], settings);
        continue;
      }
      const PlotLabels labels{"quillfilter magnitude response", settings + " \u00b7 " + shortText(rate) + " Hz",
                              values[0], gainAt(impulse, rate, values[0])};
      outputs.add(target).write(responseSvg(responseCurve(impulse, rate, values[0]), labels));
      summary += (summary.empty() ? "" : "; ") + std::string("response at ") + shortText(rate) + " Hz -> " + target;
    }
  }

  if (!o.savePreset.empty()) {
    if (state.empty()) state = settingsState(plugin, schedule(settingsOnly, plugin, 48000, -1));
    const std::vector<unsigned char> file = plugin.presetFile(state, o.savePreset);
    outputs.add(o.savePreset).write(std::string(file.begin(), file.end()));
    summary += (summary.empty() ? "" : "; ") + std::string("preset -> ") + o.savePreset;
  }

  if (!o.presetSheet.empty()) {
    const double rate = o.rate ? *o.rate : 48000.0;
    PendingFile& svg = outputs.add(o.presetSheet);
    svg.write(factoryPresetSheet(plugin, rate, o.block));
    summary += (summary.empty() ? "" : "; ") + std::string("factory presets -> ") + o.presetSheet;
    const std::string rsvg = findRsvgConvert();
    if (!rsvg.empty()) {
      // parseOptions has made sure the name ends in .svg, so cutting four characters turns
      // sheet.svg into sheet.png.
      const std::string png = o.presetSheet.substr(0, o.presetSheet.size() - 4) + ".png";
      // The plot is read from its temporary path, as the target receives it only at the commit.
      renderPng(rsvg, svg.path(), outputs.add(png));
      summary += ", " + png;
    }
  }

  outputs.commit();
  std::cout << tables;
  if (!summary.empty()) std::cout << summary << "\n";
  return exitOk;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  const int parsed = parseOptions(argc, argv, &options);
  // -1 means go on; 0 is a finished --help and ends the program just as an error code does.
  if (parsed >= 0) return parsed;
  try {
    return run(options);
  } catch (const Failure& f) {
    // Failure is itself a std::exception, so it must be caught first or its exit code would be
    // lost to exitOther.
    std::cerr << "quillrender: " << f.what() << "\n";
    return f.code;
  } catch (const std::exception& e) {
    std::cerr << "quillrender: " << e.what() << "\n";
    return exitOther;
  }
}
