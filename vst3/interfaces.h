// Interfaces as plain tables of functions. An interface pointer addresses an
// object whose first word points to its table; every function receives that
// pointer first. Slots are in the interface's order, bases first.
#pragma once

#include <cstddef>

#include "vst3/structs.h"
#include "vst3/types.h"

namespace vst3 {

// Sets down the binary layout through which host and plug-in call each other, as C-style structs.
// Each interface is a pair: a Vtbl struct of function pointers and a one-pointer struct that leads
// to it, so a call reads p->vtbl->process(p, &data), with the object passed by hand. The shared
// leading slots come from two templates, instantiated per interface so that self keeps its own
// type while the layout stays equal. Only position ties caller to callee: a moved or inserted slot
// makes the other side run a different function.
struct FUnknown;

// The three slots that start every table.
template <class Self>
struct FUnknownSlots {
  // iid points to the 16 raw bytes of an interface identifier, which may contain zeros, so it is
  // compared by length and never as a string. The pointer stored in obj can differ from self,
  // because an object with several interfaces has a separate table pointer for each. On success
  // the caller owns one reference and must release it.
  tresult (*queryInterface)(Self* self, const char* iid, void** obj);
  uint32 (*addRef)(Self* self);
  // Dropping the last reference may destroy the object, so self must not be used after a release
  // that could be the last.
  uint32 (*release)(Self* self);
};

// Slots 3 and 4 of the component and of the controller.
template <class Self>
struct IPluginBaseSlots {
  tresult (*initialize)(Self* self, FUnknown* context);
  tresult (*terminate)(Self* self);
};

struct FUnknownVtbl {
  // The shared slots are a member rather than a base class. With data members in both base and
  // derived struct, the table would no longer be standard-layout, which offsetof relies on.
  // Callers therefore write vtbl->unknown.release(self).
  FUnknownSlots<FUnknown> unknown;
};
struct FUnknown {
  const FUnknownVtbl* vtbl;
};

struct IPluginBase;
struct IPluginBaseVtbl {
  FUnknownSlots<IPluginBase> unknown;
  // These two slots bring the common prefix to 3 + 2 = 5, so the functions of a component or
  // controller proper start at slot 5.
  IPluginBaseSlots<IPluginBase> base;
};
struct IPluginBase {
  const IPluginBaseVtbl* vtbl;
};

// One table serves IPluginFactory, IPluginFactory2 and IPluginFactory3; the
// later slots exist only where queryInterface granted the later version.
struct IPluginFactory;
struct IPluginFactoryVtbl {
  FUnknownSlots<IPluginFactory> unknown;
  tresult (*getFactoryInfo)(IPluginFactory* self, PFactoryInfo* info);
  int32 (*countClasses)(IPluginFactory* self);
  tresult (*getClassInfo)(IPluginFactory* self, int32 index, PClassInfo* info);
  // Both identifiers are 16 raw bytes despite the string type: cid picks the class, iid the
  // interface wanted on the new object.
  tresult (*createInstance)(IPluginFactory* self, FIDString cid, FIDString iid, void** obj);
  // Slot 7 belongs to IPluginFactory2, and the two after it to IPluginFactory3. A table reached as
  // plain IPluginFactory may end before this point, so reading further without the matching
  // queryInterface can call through stray memory.
  tresult (*getClassInfo2)(IPluginFactory* self, int32 index, PClassInfo2* info);
  tresult (*getClassInfoUnicode)(IPluginFactory* self, int32 index, PClassInfoW* info);
  tresult (*setHostContext)(IPluginFactory* self, FUnknown* context);
};
struct IPluginFactory {
  const IPluginFactoryVtbl* vtbl;
};

struct IBStream;
struct IBStreamVtbl {
  FUnknownSlots<IBStream> unknown;
  // A stream may deliver fewer bytes than asked, so the count in numBytesRead matters as well as
  // the result.
  tresult (*read)(IBStream* self, void* buffer, int32 numBytes, int32* numBytesRead);
  tresult (*write)(IBStream* self, void* buffer, int32 numBytes, int32* numBytesWritten);
  tresult (*seek)(IBStream* self, int64 pos, int32 mode, int64* result);
  tresult (*tell)(IBStream* self, int64* pos);
};
struct IBStream {
  const IBStreamVtbl* vtbl;
};

struct IComponent;
struct IComponentVtbl {
  FUnknownSlots<IComponent> unknown;
  IPluginBaseSlots<IComponent> base;
  tresult (*getControllerClassId)(IComponent* self, char* classId);
  tresult (*setIoMode)(IComponent* self, IoMode mode);
  int32 (*getBusCount)(IComponent* self, MediaType type, BusDirection dir);
  tresult (*getBusInfo)(IComponent* self, MediaType type, BusDirection dir, int32 index, BusInfo* bus);
  tresult (*getRoutingInfo)(IComponent* self, RoutingInfo* inInfo, RoutingInfo* outInfo);
  tresult (*activateBus)(IComponent* self, MediaType type, BusDirection dir, int32 index, TBool state);
  tresult (*setActive)(IComponent* self, TBool state);
  // The stress tool calls this and getState on one thread while process runs on another, so an
  // implementation cannot count on the host to serialize them. It expects kResultFalse for a
  // stream cut to 23 of the 24 state bytes.
  tresult (*setState)(IComponent* self, IBStream* state);
  tresult (*getState)(IComponent* self, IBStream* state);
};
struct IComponent {
  const IComponentVtbl* vtbl;
};

struct IAudioProcessor;
struct IAudioProcessorVtbl {
  FUnknownSlots<IAudioProcessor> unknown;
  tresult (*setBusArrangements)(IAudioProcessor* self, SpeakerArrangement* inputs, int32 numIns,
                                SpeakerArrangement* outputs, int32 numOuts);
  tresult (*getBusArrangement)(IAudioProcessor* self, BusDirection dir, int32 index, SpeakerArrangement* arr);
  tresult (*canProcessSampleSize)(IAudioProcessor* self, int32 symbolicSampleSize);
  uint32 (*getLatencySamples)(IAudioProcessor* self);
  tresult (*setupProcessing)(IAudioProcessor* self, ProcessSetup* setup);
  tresult (*setProcessing)(IAudioProcessor* self, TBool state);
  // Runs on the audio thread, and a block may hold zero samples while still carrying parameter
  // changes.
  tresult (*process)(IAudioProcessor* self, ProcessData* data);
  uint32 (*getTailSamples)(IAudioProcessor* self);
};
struct IAudioProcessor {
  const IAudioProcessorVtbl* vtbl;
};

struct IProcessContextRequirements;
struct IProcessContextRequirementsVtbl {
  FUnknownSlots<IProcessContextRequirements> unknown;
  uint32 (*getProcessContextRequirements)(IProcessContextRequirements* self);
};
struct IProcessContextRequirements {
  const IProcessContextRequirementsVtbl* vtbl;
};

struct IParamValueQueue;
struct IParamValueQueueVtbl {
  FUnknownSlots<IParamValueQueue> unknown;
  ParamID (*getParameterId)(IParamValueQueue* self);
  int32 (*getPointCount)(IParamValueQueue* self);
  // index runs from 0 to getPointCount - 1. The offset counts samples from the start of the
  // current block, and the value is normalized.
  tresult (*getPoint)(IParamValueQueue* self, int32 index, int32* sampleOffset, ParamValue* value);
  tresult (*addPoint)(IParamValueQueue* self, int32 sampleOffset, ParamValue value, int32* index);
};
struct IParamValueQueue {
  const IParamValueQueueVtbl* vtbl;
};

struct IParameterChanges;
struct IParameterChangesVtbl {
  FUnknownSlots<IParameterChanges> unknown;
  int32 (*getParameterCount)(IParameterChanges* self);
  // index is a position among the parameters changed in this block, not a parameter ID; the ID
  // comes from the returned queue's getParameterId.
  IParamValueQueue* (*getParameterData)(IParameterChanges* self, int32 index);
  // The identifier is passed by reference, that is as a pointer.
  IParamValueQueue* (*addParameterData)(IParameterChanges* self, const ParamID* id, int32* index);
};
struct IParameterChanges {
  const IParameterChangesVtbl* vtbl;
};

struct IComponentHandler;
struct IComponentHandlerVtbl {
  FUnknownSlots<IComponentHandler> unknown;
  tresult (*beginEdit)(IComponentHandler* self, ParamID id);
  tresult (*performEdit)(IComponentHandler* self, ParamID id, ParamValue valueNormalized);
  tresult (*endEdit)(IComponentHandler* self, ParamID id);
  tresult (*restartComponent)(IComponentHandler* self, int32 flags);
};
struct IComponentHandler {
  const IComponentHandlerVtbl* vtbl;
};

struct IPlugView;  // never created: the plug-in has no editor

struct IEditController;
struct IEditControllerVtbl {
  FUnknownSlots<IEditController> unknown;
  IPluginBaseSlots<IEditController> base;
  // Takes the stream written by the component's getState, whereas the next two slots carry the
  // controller's own state.
  tresult (*setComponentState)(IEditController* self, IBStream* state);
  tresult (*setState)(IEditController* self, IBStream* state);
  tresult (*getState)(IEditController* self, IBStream* state);
  int32 (*getParameterCount)(IEditController* self);
  tresult (*getParameterInfo)(IEditController* self, int32 paramIndex, ParameterInfo* info);
  // The buffer's length is not passed: by convention it holds 128 char16 units, terminator
  // included.
  tresult (*getParamStringByValue)(IEditController* self, ParamID id, ParamValue valueNormalized, char16* string);
  tresult (*getParamValueByString)(IEditController* self, ParamID id, char16* string, ParamValue* valueNormalized);
  // Returns the value itself, so there is no result code to flag an unknown ID. With the sheet's
  // Cutoff mapping, 0.5663 gives 20 * 1000^0.5663, about 1000 Hz.
  ParamValue (*normalizedParamToPlain)(IEditController* self, ParamID id, ParamValue valueNormalized);
  ParamValue (*plainParamToNormalized)(IEditController* self, ParamID id, ParamValue plainValue);
  ParamValue (*getParamNormalized)(IEditController* self, ParamID id);
  tresult (*setParamNormalized)(IEditController* self, ParamID id, ParamValue value);
  tresult (*setComponentHandler)(IEditController* self, IComponentHandler* handler);
  IPlugView* (*createView)(IEditController* self, FIDString name);
};
struct IEditController {
  const IEditControllerVtbl* vtbl;
};

struct IMidiMapping;
struct IMidiMappingVtbl {
  FUnknownSlots<IMidiMapping> unknown;
  tresult (*getMidiControllerAssignment)(IMidiMapping* self, int32 busIndex, int16 channel,
                                         CtrlNumber midiControllerNumber, ParamID* id);
};
struct IMidiMapping {
  const IMidiMappingVtbl* vtbl;
};

// Hosts hand this to initialize; the plug-in never calls it, test hosts implement it.
struct IHostApplication;
struct IHostApplicationVtbl {
  FUnknownSlots<IHostApplication> unknown;
  tresult (*getName)(IHostApplication* self, char16* name);
  tresult (*createInstance)(IHostApplication* self, const char* cid, const char* iid, void** obj);
};
struct IHostApplication {
  const IHostApplicationVtbl* vtbl;
};

// Slot counts, checked so that a missing or extra entry cannot go unnoticed.
static_assert(sizeof(FUnknownVtbl) == 3 * sizeof(void*));
static_assert(sizeof(IPluginBaseVtbl) == 5 * sizeof(void*));
static_assert(sizeof(IPluginFactoryVtbl) == 10 * sizeof(void*));
// A size check misses two swapped slots, so offsets pin some entries: createInstance follows 3
// base slots and 3 others, giving 6. Swaps between unpinned neighbours still compile.
static_assert(offsetof(IPluginFactoryVtbl, createInstance) == 6 * sizeof(void*));
static_assert(offsetof(IPluginFactoryVtbl, setHostContext) == 9 * sizeof(void*));
static_assert(sizeof(IBStreamVtbl) == 7 * sizeof(void*));
static_assert(offsetof(IBStreamVtbl, tell) == 6 * sizeof(void*));
static_assert(sizeof(IComponentVtbl) == 14 * sizeof(void*));
static_assert(offsetof(IComponentVtbl, getControllerClassId) == 5 * sizeof(void*));
static_assert(offsetof(IComponentVtbl, getState) == 13 * sizeof(void*));
static_assert(sizeof(IAudioProcessorVtbl) == 11 * sizeof(void*));
static_assert(offsetof(IAudioProcessorVtbl, process) == 9 * sizeof(void*));
static_assert(sizeof(IProcessContextRequirementsVtbl) == 4 * sizeof(void*));
static_assert(sizeof(IParamValueQueueVtbl) == 7 * sizeof(void*));
static_assert(offsetof(IParamValueQueueVtbl, getPoint) == 5 * sizeof(void*));
static_assert(sizeof(IParameterChangesVtbl) == 6 * sizeof(void*));
static_assert(sizeof(IComponentHandlerVtbl) == 7 * sizeof(void*));
// 3 + 2 shared slots plus 13 of its own make 18; a new entry must change this sum too.
static_assert(sizeof(IEditControllerVtbl) == 18 * sizeof(void*));
static_assert(offsetof(IEditControllerVtbl, setComponentState) == 5 * sizeof(void*));
static_assert(offsetof(IEditControllerVtbl, getParamStringByValue) == 10 * sizeof(void*));
static_assert(offsetof(IEditControllerVtbl, createView) == 17 * sizeof(void*));
static_assert(sizeof(IMidiMappingVtbl) == 4 * sizeof(void*));
static_assert(sizeof(IHostApplicationVtbl) == 5 * sizeof(void*));

}  // namespace vst3
