// The audio processor component: one record per instance, three interface
// faces in front, the filter engine and the parameter hand-over behind them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dsp/engine.h"
#include "params/parameters.h"
#include "vst3/vst3.h"

inline constexpr std::size_t kCacheLine = 64;

struct plugin {
  const vst3::IComponentVtbl* vtblIComponent;                                    // face 0: the record's own address
  const vst3::IAudioProcessorVtbl* vtblIAudioProcessor;                          // face 1
  const vst3::IProcessContextRequirementsVtbl* vtblIProcessContextRequirements;  // face 2
  uint32_t refCount;        // shared by the three faces; a plain integer, not atomic
  vst3::FUnknown* context;  // set while initialized; never called
  // Off the first line, which every host call reads (the table pointers) on
  // whichever thread makes it, so that a state save or load on another thread
  // does not take away the line the audio thread writes parameter inputs to.
  alignas(kCacheLine) struct engine engine;
  float sampleRate;                    // last given to setupProcessing, reaches the engine at activation
  float paramValues[kParameterCount];  // the audio thread's view
  // What the state operations see, under stateLock. On a cache line of its own
  // so that the other thread's spinning and copying never contends with the
  // fields the audio thread writes on every call.
  alignas(kCacheLine) float paramValuesShared[kParameterCount];
  uint8_t stateLock;                     // 0 free, 1 held; only ever touched by atomic exchange
  uint8_t synced;                        // under stateLock
  uint8_t stateLoaded;                   // under stateLock
  alignas(kCacheLine) float* inputs[1];  // channel buffers of the current call
  float* outputs[1];
  uint8_t ready;  // both buses were active at the last activation
  uint8_t inputActive;
  uint8_t outputActive;
  // Written by getState on the state thread: kept off the audio thread's line.
  alignas(kCacheLine) vst3::IBStream* stateStream;
};

static_assert(offsetof(plugin, vtblIAudioProcessor) == 1 * sizeof(void*));
static_assert(offsetof(plugin, vtblIProcessContextRequirements) == 2 * sizeof(void*));
static_assert(offsetof(plugin, engine) % kCacheLine == 0);
static_assert(offsetof(plugin, paramValuesShared) % kCacheLine == 0);
static_assert(offsetof(plugin, stateLoaded) < offsetof(plugin, paramValuesShared) + kCacheLine);
static_assert(offsetof(plugin, inputs) % kCacheLine == 0);
static_assert(offsetof(plugin, stateStream) % kCacheLine == 0);
static_assert(sizeof(plugin) % alignof(plugin) == 0);

// The three tables (plugin.cpp). The threads of their entries, as the host's
// calling sequence has them:
//   [audio thread]  process
//   [set-up thread] getState and setState, also while audio runs (another
//                   non-audio thread may make them; they meet the audio
//                   thread only at stateLock)
//   [set-up thread] everything else, queryInterface, addRef and release
//                   included: refCount is a plain integer, so the host's
//                   calls on one component must not overlap
extern const vst3::IComponentVtbl pluginVtblIComponent;
extern const vst3::IAudioProcessorVtbl pluginVtblIAudioProcessor;
extern const vst3::IProcessContextRequirementsVtbl pluginVtblIProcessContextRequirements;

// Face numbers, in the order of the record's table pointers.
inline constexpr std::size_t kFaceIComponent = 0;
inline constexpr std::size_t kFaceIAudioProcessor = 1;
inline constexpr std::size_t kFaceIProcessContextRequirements = 2;

inline plugin* pluginOf(vst3::IComponent* face) { return vst3::recordFromFace<plugin, kFaceIComponent>(face); }
inline plugin* pluginOf(vst3::IAudioProcessor* face) {
  return vst3::recordFromFace<plugin, kFaceIAudioProcessor>(face);
}
inline plugin* pluginOf(vst3::IProcessContextRequirements* face) {
  return vst3::recordFromFace<plugin, kFaceIProcessContextRequirements>(face);
}

// [any thread] Creates a component record, zero-filled, and hands out the face
// for iid with a count of 1. kNoInterface without allocating for an interface
// the component does not offer; kOutOfMemory without writing obj.
vst3::tresult pluginCreate(const char* iid, void** obj);

// Operations that live in their own files; the tables in plugin.cpp list them.
// [set-up thread] The buses (buses.cpp).
vst3::int32 pluginGetBusCount(vst3::IComponent* self, vst3::MediaType type, vst3::BusDirection dir);
vst3::tresult pluginGetBusInfo(vst3::IComponent* self, vst3::MediaType type, vst3::BusDirection dir, vst3::int32 index,
                               vst3::BusInfo* bus);
vst3::tresult pluginGetRoutingInfo(vst3::IComponent* self, vst3::RoutingInfo* inInfo, vst3::RoutingInfo* outInfo);
vst3::tresult pluginActivateBus(vst3::IComponent* self, vst3::MediaType type, vst3::BusDirection dir, vst3::int32 index,
                                vst3::TBool state);
vst3::tresult pluginSetBusArrangements(vst3::IAudioProcessor* self, vst3::SpeakerArrangement* inputs,
                                       vst3::int32 numIns, vst3::SpeakerArrangement* outputs, vst3::int32 numOuts);
vst3::tresult pluginGetBusArrangement(vst3::IAudioProcessor* self, vst3::BusDirection dir, vst3::int32 index,
                                      vst3::SpeakerArrangement* arr);

// [set-up thread] Activation and processing set-up (process.cpp).
vst3::tresult pluginSetActive(vst3::IComponent* self, vst3::TBool state);
vst3::tresult pluginSetupProcessing(vst3::IAudioProcessor* self, vst3::ProcessSetup* setup);
vst3::tresult pluginSetProcessing(vst3::IAudioProcessor* self, vst3::TBool state);
// [audio thread] One block (process.cpp).
vst3::tresult pluginProcess(vst3::IAudioProcessor* self, vst3::ProcessData* data);

// [set-up thread] Also while audio runs; each holds stateLock only for its copy (state.cpp).
vst3::tresult pluginSetState(vst3::IComponent* self, vst3::IBStream* state);
vst3::tresult pluginGetState(vst3::IComponent* self, vst3::IBStream* state);

// [audio thread] Hands parameter values to the engine around one block; tries
// stateLock once and never waits (params.cpp).
void processParams(plugin* p, const vst3::ProcessData* data, bool before);
