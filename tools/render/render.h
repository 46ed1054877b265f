// Running audio through the plug-in block by block, with the run's parameter
// changes delivered in the blocks that contain them.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/render/audio_file.h"
#include "tools/render/options.h"
#include "tools/render/plugin.h"

// One parameter change at a sample position, as the host sends it.
struct Change {
  int64_t sample;
  int param;
  double normalized;
};

// The command line's settings (at sample 0) and automation points, in sample
// order. A later point for the same parameter and sample replaces an earlier
// one, so automation at 0 s overrides the initial value. Throws
// Failure(exitUsage) for a point after the end of `frames` (when frames >= 0).
std::vector<Change> schedule(const Options& options, const Plugin& plugin, double rate, int64_t frames);

struct Levels {
  double peak = 0;
  double sumSquares = 0;
  int64_t samples = 0;
  void add(const float* samples, int64_t count);
  double rms() const;
};

struct RenderStats {
  Levels in, out;
  int64_t frames = 0;
};

class Progress;

// Filters the whole input into the writer, one component per channel; the
// state of channel 0's component at the end goes to `state` when given.
RenderStats renderFile(const Plugin& plugin, AudioReader& reader, AudioWriter& writer, int block,
                       const std::vector<Change>& changes, Progress* progress, std::vector<unsigned char>* state);

// The plug-in's response to a unit impulse at sample 0, `length` samples long,
// with the changes at sample 0 applied; the final state goes to `state` when given.
std::vector<double> impulseResponse(const Plugin& plugin, double rate, int block, const std::vector<Change>& changes,
                                    int64_t length, std::vector<unsigned char>* state);

// Only applies the changes at sample 0 (a process call without samples) and
// gives the component's state.
std::vector<unsigned char> settingsState(const Plugin& plugin, const std::vector<Change>& changes);
