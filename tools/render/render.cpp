/*
 * Turns settings and automation into one sorted list of parameter changes and runs audio through
 * the plug-in in blocks, handing each change to the block that holds its sample. The block loops
 * walk that list once with a cursor that only moves forward, so it must be in sample order. File
 * rendering splits the interleaved frames into channels and merges them again, while the impulse
 * and settings runs use a single component. A process or getState result other than kResultOk ends
 * the run with a Failure.
 */
#include "tools/render/render.h"

#include <algorithm>
#include <cmath>

#include "tools/hostkit/param_changes.h"
#include "tools/render/errors.h"
#include "tools/render/progress.h"

using namespace vst3;

std::vector<Change> schedule(const Options& o, const Plugin& plugin, double rate, int64_t frames) {
  std::vector<Change> changes;
  // A setting that was not given sends no change, so the component keeps the value it was created
  // with.
  for (size_t i = 0; i < paramOptions.size(); ++i)
    if (o.settings[i])
      changes.push_back({0, static_cast<int>(i), plugin.normalized(static_cast<int>(i), *o.settings[i])});
  for (const AutomationPoint& p : o.automation) {
    const int64_t sample = std::llround(p.seconds * rate);
    // The last valid position is frames - 1: with 48000 frames at 48000 Hz, a point at 1 s lands
    // on sample 48000 and is refused. With zero frames even a point at 0 s is refused.
    if (frames >= 0 && sample >= frames)
      throw Failure(exitUsage, "--automate: the point at " + numberText(p.seconds) + " s for " +
                                   paramOptions[p.param].option + " lies after the end of the input (" +
                                   numberText(static_cast<double>(frames) / rate) + " s)");
    changes.push_back({sample, p.param, plugin.normalized(p.param, p.plain)});
  }
  // Stable: among equal positions the later command-line item comes later.
  std::stable_sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) {
    return a.sample != b.sample ? a.sample < b.sample : a.param < b.param;
  });
  // After the sort, changes of one parameter at one sample are neighbours, so a look at the last
  // kept entry is enough. A setting of 1000 and a point of 500 at 0 s leave only the 500.
  std::vector<Change> unique;
  for (const Change& c : changes) {
    if (!unique.empty() && unique.back().sample == c.sample && unique.back().param == c.param)
      unique.back() = c;
    else
      unique.push_back(c);
  }
  return unique;
}

// Counts single samples, not frames, so callers pass frames times channels. Totals carry over from
// call to call, which lets a file be measured block by block.
void Levels::add(const float* s, int64_t count) {
  for (int64_t i = 0; i < count; ++i) {
    const double v = s[i];
    peak = std::max(peak, std::fabs(v));
    sumSquares += v * v;
  }
  samples += count;
}

// The test avoids 0 / 0 for an empty input.
double Levels::rms() const { return samples ? std::sqrt(sumSquares / static_cast<double>(samples)) : 0.0; }

namespace {

// Fills `changes` with the points inside [start, start + n), offsets relative to start.
void blockChanges(const Plugin& plugin, const std::vector<Change>& all, size_t* next, int64_t start, int64_t n,
                  ParamChanges* changes) {
  // Without this the previous block's points would be delivered again.
  changes->clear();
  // The cursor lives in the caller, so blocks must follow one another without gaps. With blocks of
  // 512, a change at sample 700 waits through the first call and goes out in the second at offset
  // 188.
  while (*next < all.size() && all[*next].sample < start + n) {
    const Change& c = all[*next];
    changes->point(plugin.id(c.param), static_cast<int32_t>(c.sample - start), c.normalized);
    ++*next;
  }
}

void processOrThrow(HostedComponent& component, const float* in, float* out, int n, ParamChanges& changes) {
  const tresult r = component.process(in, out, n, changes.changes());
  if (r != kResultOk) throw Failure(exitPlugin, "the plug-in's process call failed (" + resultName(r) + ")");
}

void stateOrThrow(HostedComponent& component, std::vector<unsigned char>* state) {
  const tresult r = component.getState(state);
  if (r != kResultOk) throw Failure(exitPlugin, "the plug-in did not give its state (getState: " + resultName(r) + ")");
}

}  // namespace

RenderStats renderFile(const Plugin& plugin, AudioReader& reader, AudioWriter& writer, int block,
                       const std::vector<Change>& all, Progress* progress, std::vector<unsigned char>* state) {
  const int channels = reader.channels();
  std::vector<std::unique_ptr<HostedComponent>> components;
  // A component processes one channel, so each channel needs its own to keep its filter memory
  // apart from the others.
  for (int c = 0; c < channels; ++c) components.push_back(plugin.component(reader.rate(), block));

  std::vector<float> frames(static_cast<size_t>(block) * channels);
  std::vector<float> in(block), out(block);
  ParamChanges changes;
  size_t next = 0;
  RenderStats stats;
  for (;;) {
    const int64_t n = reader.read(frames.data(), block);
    if (n <= 0) break;
    blockChanges(plugin, all, &next, stats.frames, n, &changes);
    // Must come before the channel loop, which writes the output back into the same buffer.
    stats.in.add(frames.data(), n * channels);
    for (int c = 0; c < channels; ++c) {
      for (int64_t i = 0; i < n; ++i) in[i] = frames[i * channels + c];
      processOrThrow(*components[c], in.data(), out.data(), static_cast<int>(n), changes);
      for (int64_t i = 0; i < n; ++i) frames[i * channels + c] = out[i];
    }
    stats.out.add(frames.data(), n * channels);
    writer.write(frames.data(), n);
    stats.frames += n;
    if (progress) progress->update(stats.frames);
  }
  if (stats.frames == 0) {
    // An empty input still hands the settings over, so that a saved state has them.
    blockChanges(plugin, all, &next, 0, 1, &changes);
    for (auto& component : components) processOrThrow(*component, in.data(), out.data(), 0, changes);
  }
  if (state) stateOrThrow(*components[0], state);
  return stats;
}

std::vector<double> impulseResponse(const Plugin& plugin, double rate, int block, const std::vector<Change>& all,
                                    int64_t length, std::vector<unsigned char>* state) {
  auto component = plugin.component(rate, block);
  std::vector<float> in(block, 0.0f), out(block);
  std::vector<double> response;
  response.reserve(length);
  ParamChanges changes;
  size_t next = 0;
  for (int64_t start = 0; start < length; start += block) {
    const int64_t n = std::min<int64_t>(block, length - start);
    // Set again for each block, because a 1 left in the buffer would repeat the impulse at every
    // block start.
    in[0] = start == 0 ? 1.0f : 0.0f;
    blockChanges(plugin, all, &next, start, n, &changes);
    processOrThrow(*component, in.data(), out.data(), static_cast<int>(n), changes);
    // The last block may be shorter than the buffer, so only its n samples are kept and the
    // response is exactly `length` long.
    response.insert(response.end(), out.begin(), out.begin() + n);
  }
  if (state) stateOrThrow(*component, state);
  return response;
}

std::vector<unsigned char> settingsState(const Plugin& plugin, const std::vector<Change>& all) {
  auto component = plugin.component(48000, 512);
  ParamChanges changes;
  size_t next = 0;
  // Start 0 and length 1 select just the changes at sample 0; automation further on stays out of
  // the state.
  blockChanges(plugin, all, &next, 0, 1, &changes);
  float none = 0.0f;
  processOrThrow(*component, &none, &none, 0, changes);
  std::vector<unsigned char> state;
  stateOrThrow(*component, &state);
  return state;
}
