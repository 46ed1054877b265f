// Controller creation: no controller class yet.
#include "factory/create.h"

vst3::tresult createController(const char*, void**) { return vst3::kNoInterface; }
