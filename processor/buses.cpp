// Buses: one mono audio input and one mono audio output, no event buses.
#include "processor/plugin.h"

using namespace vst3;

namespace {

const BusInfo busInfoAudioInput = {
    .mediaType = kAudio,
    .direction = kInput,
    .channelCount = 1,
    .name = u"Input",
    .busType = kMain,
    .flags = kDefaultActive,
};

const BusInfo busInfoAudioOutput = {
    .mediaType = kAudio,
    .direction = kOutput,
    .channelCount = 1,
    .name = u"Output",
    .busType = kMain,
    .flags = kDefaultActive,
};

// The one bus that a (type, direction, index) names, or none.
const BusInfo* audioBus(MediaType type, BusDirection dir, int32 index) {
  if (type != kAudio || index != 0) return nullptr;
  if (dir == kInput) return &busInfoAudioInput;
  if (dir == kOutput) return &busInfoAudioOutput;
  return nullptr;
}

}  // namespace

int32 pluginGetBusCount(IComponent*, MediaType type, BusDirection dir) {
  return type == kAudio && (dir == kInput || dir == kOutput) ? 1 : 0;
}

// The record is copied whole, the name's zero units included.
tresult pluginGetBusInfo(IComponent*, MediaType type, BusDirection dir, int32 index, BusInfo* bus) {
  const BusInfo* info = audioBus(type, dir, index);
  if (!info || !bus) return kInvalidArgument;
  *bus = *info;
  return kResultOk;
}

tresult pluginGetRoutingInfo(IComponent*, RoutingInfo*, RoutingInfo*) { return kNotImplemented; }

// Takes effect at the next activation.
tresult pluginActivateBus(IComponent* self, MediaType type, BusDirection dir, int32 index, TBool state) {
  if (!audioBus(type, dir, index)) return kInvalidArgument;
  plugin* p = pluginOf(self);
  if (dir == kInput)
    p->inputActive = state;
  else
    p->outputActive = state;
  return kResultOk;
}

// Nothing is stored: the buses stay mono whatever is asked.
tresult pluginSetBusArrangements(IAudioProcessor*, SpeakerArrangement* inputs, int32 numIns,
                                 SpeakerArrangement* outputs, int32 numOuts) {
  if (numIns < 0 || numOuts < 0) return kInvalidArgument;
  if (numIns != 1 || numOuts != 1) return kResultFalse;
  // A count of 1 promises an array; a host that passes none is refused.
  if (!inputs) return kInvalidArgument;
  if (inputs[0] != kMono) return kResultFalse;
  if (!outputs) return kInvalidArgument;
  return outputs[0] == kMono ? kResultTrue : kResultFalse;
}

tresult pluginGetBusArrangement(IAudioProcessor*, BusDirection dir, int32 index, SpeakerArrangement* arr) {
  if ((dir != kInput && dir != kOutput) || index != 0 || !arr) return kInvalidArgument;
  *arr = kMono;
  return kResultOk;
}
