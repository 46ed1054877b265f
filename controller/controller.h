// The edit controller: one record with two faces (IEditController, IMidiMapping),
// driven by the host's UI thread for the parameter list, conversions and texts.
#pragma once

#include <cstddef>

#include "params/parameters.h"
#include "vst3/face.h"
#include "vst3/interfaces.h"
#include "vst3/platform.h"

struct controller {
  const vst3::IEditControllerVtbl* vtblIEditController;  // face 0: the record's address
  const vst3::IMidiMappingVtbl* vtblIMidiMapping;        // face 1: one pointer further
  vst3::uint32 refCount;                                 // shared by both faces
  vst3::FUnknown* context;                               // set between initialize and terminate
  double plainValues[kParameterCount];                   // by parameterInData position
  vst3::IComponentHandler* componentHandler;             // one counted reference held
};

// The faces' functions step back by their face's index to reach the record.
static_assert(offsetof(controller, vtblIEditController) == 0);
static_assert(offsetof(controller, vtblIMidiMapping) == sizeof(void*));

inline controller* controllerOf(vst3::IEditController* face) { return vst3::recordFromFace<controller, 0>(face); }
inline controller* controllerOf(vst3::IMidiMapping* face) { return vst3::recordFromFace<controller, 1>(face); }

// The two tables (controller.cpp). [UI thread] Every entry, queryInterface,
// addRef and release included: refCount is a plain integer, so the host's
// calls on one controller must not overlap.
extern const vst3::IEditControllerVtbl controllerVtblIEditController;
extern const vst3::IMidiMappingVtbl controllerVtblIMidiMapping;

// [any thread] Creates a controller record and hands out its IEditController
// face with a count of 1. kNoInterface without allocating for any other
// interface; kOutOfMemory without writing obj.
vst3::tresult controllerCreate(const char* iid, void** obj);

// Every plain value at its parameter's default.
void controllerSetDefaults(controller* self);

// [UI thread] Parameter values (values.cpp).
vst3::tresult controllerSetComponentState(vst3::IEditController* self, vst3::IBStream* state);
vst3::int32 controllerGetParameterCount(vst3::IEditController* self);
vst3::tresult controllerGetParameterInfo(vst3::IEditController* self, vst3::int32 paramIndex,
                                         vst3::ParameterInfo* info);
vst3::ParamValue controllerNormalizedParamToPlain(vst3::IEditController* self, vst3::ParamID id,
                                                  vst3::ParamValue valueNormalized);
vst3::ParamValue controllerPlainParamToNormalized(vst3::IEditController* self, vst3::ParamID id,
                                                  vst3::ParamValue plainValue);
vst3::ParamValue controllerGetParamNormalized(vst3::IEditController* self, vst3::ParamID id);
vst3::tresult controllerSetParamNormalized(vst3::IEditController* self, vst3::ParamID id, vst3::ParamValue value);

// [UI thread] Value text (text.cpp).
vst3::tresult controllerGetParamStringByValue(vst3::IEditController* self, vst3::ParamID id,
                                              vst3::ParamValue valueNormalized, vst3::char16* string);
vst3::tresult controllerGetParamValueByString(vst3::IEditController* self, vst3::ParamID id, vst3::char16* string,
                                              vst3::ParamValue* valueNormalized);

// [any thread] Parses a decimal number: optional "-", digits, optional "." and
// digits; reading stops at anything else. Nothing is stored for a null pointer.
VST3_EXPORT_POSIX void TCharToD(const vst3::char16* text, double* value);
