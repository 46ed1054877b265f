// Parameter change lists as a host hands them to process: queues of
// (sample offset, normalized value) points, one queue per parameter ID.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "vst3/interfaces.h"

struct ParamQueue {
  vst3::IParamValueQueue face;  // must stay first
  vst3::ParamID id = 0;
  std::vector<std::pair<int32_t, double>> points;  // (offset, value)
  int failPoint = -1;                              // getPoint with this index answers kResultFalse
};

struct ParamChanges {
  vst3::IParameterChanges face;   // must stay first
  std::deque<ParamQueue> queues;  // stable addresses
  std::vector<int> nullAt;        // indexes for which getParameterData gives no queue
  int32_t countOverride = -1;     // what getParameterCount reports instead, when >= 0
  bool countOverrideAny = false;  // countOverride applies even when negative
  // Runs inside getParameterCount, on the plug-in's thread and in its call: a
  // window onto what the plug-in has set up around its parameter handling.
  std::function<void()> onCount;

  ParamChanges();
  ParamChanges(const ParamChanges&) = delete;
  ParamChanges& operator=(const ParamChanges&) = delete;

  // Appends a point to the queue of this ID, making the queue if there is none.
  ParamChanges& point(vst3::ParamID id, int32_t offset, double value);
  // Always starts a new queue, even for an ID that has one already.
  ParamQueue& queue(vst3::ParamID id);
  void clear();
  vst3::IParameterChanges* changes() { return &face; }
};
