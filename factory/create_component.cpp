// Component creation: no component class yet.
#include "factory/create.h"

vst3::tresult createComponent(const char*, void**) { return vst3::kNoInterface; }
