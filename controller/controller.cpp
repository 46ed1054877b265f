// The controller object: its creation, two faces and tables, reference
// counting, and the operations that hold no parameter logic. Threads: see the
// tables' declarations in controller.h.
#include "controller/controller.h"

#include <cstdlib>

#include "vst3/uid.h"

using namespace vst3;

// Only the IEditController face and its bases are handed out at creation;
// IMidiMapping is reached later through queryInterface.
tresult controllerCreate(const char* iid, void** obj) {
  if (!uidEquals(iid, iidFUnknown) && !uidEquals(iid, iidIPluginBase) && !uidEquals(iid, iidIEditController))
    return kNoInterface;
  auto* self = static_cast<controller*>(std::malloc(sizeof(controller)));
  if (!self) return kOutOfMemory;
  self->vtblIEditController = &controllerVtblIEditController;
  self->vtblIMidiMapping = &controllerVtblIMidiMapping;
  self->refCount = 1;
  self->context = nullptr;
  self->componentHandler = nullptr;
  // Defaults already now, so nothing reads unset values before initialize.
  controllerSetDefaults(self);
  *obj = self;
  return kResultOk;
}

namespace {

// Both faces answer alike: the IEditController face for its bases, the
// IMidiMapping face for IMidiMapping.
tresult controllerQueryInterface(controller* self, const char* iid, void** obj) {
  if (!iid || !obj) return kInvalidArgument;
  void* face = nullptr;
  if (uidEquals(iid, iidFUnknown) || uidEquals(iid, iidIPluginBase) || uidEquals(iid, iidIEditController)) {
    face = faceOf<IEditController, 0>(self);
  } else if (uidEquals(iid, iidIMidiMapping)) {
    face = faceOf<IMidiMapping, 1>(self);
  } else {
    *obj = nullptr;
    return kNoInterface;
  }
  self->refCount += 1;
  *obj = face;
  return kResultOk;
}

uint32 controllerAddRef(controller* self) { return ++self->refCount; }

// The record is all there is to free: the context and the handler stay untouched.
uint32 controllerRelease(controller* self) {
  const uint32 count = --self->refCount;
  if (count == 0) std::free(self);
  return count;
}

tresult controllerIEditControllerQueryInterface(IEditController* self, const char* iid, void** obj) {
  return controllerQueryInterface(controllerOf(self), iid, obj);
}
uint32 controllerIEditControllerAddRef(IEditController* self) { return controllerAddRef(controllerOf(self)); }
uint32 controllerIEditControllerRelease(IEditController* self) { return controllerRelease(controllerOf(self)); }

tresult controllerIMidiMappingQueryInterface(IMidiMapping* self, const char* iid, void** obj) {
  return controllerQueryInterface(controllerOf(self), iid, obj);
}
uint32 controllerIMidiMappingAddRef(IMidiMapping* self) { return controllerAddRef(controllerOf(self)); }
uint32 controllerIMidiMappingRelease(IMidiMapping* self) { return controllerRelease(controllerOf(self)); }

// The context is only the mark of being initialized; it is never called.
tresult controllerInitialize(IEditController* face, FUnknown* context) {
  controller* self = controllerOf(face);
  if (self->context) return kResultFalse;
  self->context = context;
  controllerSetDefaults(self);
  return kResultOk;
}

// The values and the handler stay until the next initialize or handler.
tresult controllerTerminate(IEditController* face) {
  controllerOf(face)->context = nullptr;
  return kResultOk;
}

// The controller keeps no state of its own; it follows the component's.
tresult controllerSetState(IEditController*, IBStream*) { return kNotImplemented; }
tresult controllerGetState(IEditController*, IBStream*) { return kNotImplemented; }

// Holds exactly one counted reference to the current handler; the
// old one is released before the new one is taken.
tresult controllerSetComponentHandler(IEditController* face, IComponentHandler* handler) {
  controller* self = controllerOf(face);
  if (handler == self->componentHandler) return kResultOk;
  if (self->componentHandler) self->componentHandler->vtbl->unknown.release(self->componentHandler);
  self->componentHandler = handler;
  if (handler) handler->vtbl->unknown.addRef(handler);
  return kResultOk;
}

// No editor: the host shows its generic view.
IPlugView* controllerCreateView(IEditController*, FIDString) { return nullptr; }

// No MIDI controller is mapped to any parameter.
tresult controllerGetMidiControllerAssignment(IMidiMapping*, int32, int16, CtrlNumber, ParamID*) {
  return kInvalidArgument;
}

}  // namespace

const IEditControllerVtbl controllerVtblIEditController = {
    .unknown = {controllerIEditControllerQueryInterface, controllerIEditControllerAddRef,
                controllerIEditControllerRelease},
    .base = {controllerInitialize, controllerTerminate},
    .setComponentState = controllerSetComponentState,
    .setState = controllerSetState,
    .getState = controllerGetState,
    .getParameterCount = controllerGetParameterCount,
    .getParameterInfo = controllerGetParameterInfo,
    .getParamStringByValue = controllerGetParamStringByValue,
    .getParamValueByString = controllerGetParamValueByString,
    .normalizedParamToPlain = controllerNormalizedParamToPlain,
    .plainParamToNormalized = controllerPlainParamToNormalized,
    .getParamNormalized = controllerGetParamNormalized,
    .setParamNormalized = controllerSetParamNormalized,
    .setComponentHandler = controllerSetComponentHandler,
    .createView = controllerCreateView,
};

const IMidiMappingVtbl controllerVtblIMidiMapping = {
    .unknown = {controllerIMidiMappingQueryInterface, controllerIMidiMappingAddRef, controllerIMidiMappingRelease},
    .getMidiControllerAssignment = controllerGetMidiControllerAssignment,
};
