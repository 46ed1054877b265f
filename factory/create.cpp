// Instance creation: the class ID picks the class, which builds its own record.
#include "controller/controller.h"
#include "factory/factory.h"
#include "params/product.h"
#include "processor/plugin.h"
#include "vst3/uid.h"

using namespace vst3;

// None is counted here.
tresult factoryCreateInstance(IPluginFactory*, FIDString cid, FIDString iid, void** obj) {
  if (!obj) return kInvalidArgument;
  if (uidEquals(cid, dataPluginCID)) return pluginCreate(iid, obj);
  if (uidEquals(cid, dataControllerCID)) return controllerCreate(iid, obj);
  *obj = nullptr;
  return kNoInterface;
}
