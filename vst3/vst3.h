// The whole interface layer.
#pragma once

#include "vst3/interfaces.h"
#include "vst3/platform.h"
#include "vst3/structs.h"
#include "vst3/types.h"
#include "vst3/uid.h"
#include "vst3/face.h"
