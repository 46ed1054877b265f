// Loads a built module the way a host does and finds its exported functions.
// The platform's loader calls live here only.
#pragma once

#include <string>

#include "vst3/interfaces.h"

struct LoadedModule {
  void* handle = nullptr;
  vst3::IPluginFactory* (*getPluginFactory)() = nullptr;
  // ModuleEntry/ModuleExit on Linux, bundleEntry/bundleExit on macOS; absent on
  // Windows, where DllMain does the work.
  bool (*moduleEntry)(void*) = nullptr;
  bool (*moduleExit)() = nullptr;
};

// The bundle under test or in use: $QUILLFILTER_BUNDLE; for a program installed
// in <prefix>/bin, the bundle installed in that prefix; otherwise the one this
// build produced.
std::string bundlePath();
// The module file inside a bundle folder (on Windows, a single-file module is
// its own module file).
std::string bundleModulePath(const std::string& bundle);

// A fresh folder holding a symbolic link to the bundle, so that loading through
// it exercises the module's canonicalisation of its own path (POSIX only;
// elsewhere the bundle itself).
std::string bundleThroughLink(const std::string& bundle);

bool moduleLoad(const std::string& modulePath, LoadedModule* module);
void* moduleSymbol(const LoadedModule& module, const char* name);
void moduleUnload(LoadedModule* module);
