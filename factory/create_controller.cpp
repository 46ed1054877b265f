// Controller creation: the only place where controller records are allocated.
#include <cstdlib>

#include "controller/controller.h"
#include "factory/create.h"
#include "vst3/uid.h"

using namespace vst3;

// [any thread] Only the IEditController face and its bases are handed out at
// creation; IMidiMapping is reached later through queryInterface.
tresult createController(const char* iid, void** obj) {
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
