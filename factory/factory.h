// The module's single static class factory.
#pragma once

#include "vst3/interfaces.h"
#include "vst3/platform.h"

// [any thread] Every entry: the factory holds no state, and its count is a
// constant.
extern const vst3::IPluginFactoryVtbl factoryVtbl;

// [any thread] The module's one factory; no reference is taken, it lives as
// long as the module.
VST3_EXPORT vst3::IPluginFactory* GetPluginFactory();

// [any thread] Creates a component or a controller by class ID; any number of
// instances may live at once.
vst3::tresult factoryCreateInstance(vst3::IPluginFactory* self, vst3::FIDString cid, vst3::FIDString iid, void** obj);
