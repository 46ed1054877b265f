// Instance creation: the only place where component and controller records are allocated.
#include "factory/create.h"

#include "factory/factory.h"
#include "factory/product.h"
#include "vst3/uid.h"

using namespace vst3;

// [any thread] Any number of instances may live at once; none is counted here.
tresult factoryCreateInstance(IPluginFactory*, FIDString cid, FIDString iid, void** obj) {
  if (!obj) return kInvalidArgument;
  if (uidEquals(cid, dataPluginCID)) return createComponent(iid, obj);
  if (uidEquals(cid, dataControllerCID)) return createController(iid, obj);
  *obj = nullptr;
  return kNoInterface;
}
