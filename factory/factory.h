// The module's single static class factory.
#pragma once

#include "vst3/interfaces.h"

extern const vst3::IPluginFactoryVtbl factoryVtbl;

// [any thread] Creates a component or a controller by class ID.
vst3::tresult factoryCreateInstance(vst3::IPluginFactory* self, vst3::FIDString cid, vst3::FIDString iid, void** obj);
