// The module under test, loaded once per test program through a linked copy of
// its bundle, entered, and exited again when the program ends.
#pragma once

#include <string>

#include "tools/hostkit/module_loader.h"
#include "vst3/vst3.h"

// Loaded module; the entry has run. Fails the calling test if loading failed.
const LoadedModule& testModule();
vst3::IPluginFactory* testFactory();
