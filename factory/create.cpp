// Instance creation: the only place where component and controller records are allocated.
#include "factory/factory.h"
#include "factory/product.h"
#include "vst3/uid.h"

using namespace vst3;

// [any thread]
tresult factoryCreateInstance(IPluginFactory*, FIDString cid, FIDString, void** obj) {
  if (!obj) return kInvalidArgument;
  // No class is offered yet.
  (void)cid;
  *obj = nullptr;
  return kNoInterface;
}
