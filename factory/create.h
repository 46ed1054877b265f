// Creation of each class, called by the factory once the class ID is known.
// Both return kNoInterface without allocating for an interface the class does
// not hand out at creation, and kOutOfMemory without writing obj.
#pragma once

#include "vst3/types.h"

vst3::tresult createComponent(const char* iid, void** obj);
vst3::tresult createController(const char* iid, void** obj);
