// Loads a built module the way a host does and finds its exported functions.
// The platform's loader calls live here only.
#pragma once

#include <string>
#include <vector>

#include "vst3/interfaces.h"

struct LoadedModule {
  void* handle = nullptr;
  vst3::IPluginFactory* (*getPluginFactory)() = nullptr;
  // ModuleEntry/ModuleExit on Linux, bundleEntry/bundleExit on macOS; absent on
  // Windows, where DllMain does the work.
  bool (*moduleEntry)(void*) = nullptr;
  bool (*moduleExit)() = nullptr;
};

// Where a program looks for the bundle when it is given none, in this order:
// the bundle installed with the program (in the VST 3 folder of the prefix
// whose bin/ holds it, e.g. /usr/lib/vst3 for /usr/bin); the bundle beside
// the program's folder (a build folder's layout); the user's VST 3 folder;
// the system's VST 3 folders. Only the environment and the program's own
// place are asked: no build folder is compiled in.
std::vector<std::string> bundleCandidates();
// $QUILLFILTER_BUNDLE when it is set (whether or not it exists: it was asked
// for), else the first candidate that exists, or "" when none does.
std::string findBundle();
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
