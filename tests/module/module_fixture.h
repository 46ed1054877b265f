// The module under test, loaded once per test program through a linked copy of
// its bundle, entered, and exited again when the program ends.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tools/hostkit/host_context.h"
#include "tools/hostkit/module_loader.h"
#include "vst3/vst3.h"

// Loaded module; the entry has run. Fails the calling test if loading failed.
const LoadedModule& testModule();
vst3::IPluginFactory* testFactory();

// A host context the plug-in may keep but must never call: any call fails the
// test that owns the context when the context goes.
struct CheckedContext : HostContext {
  ~CheckedContext() { EXPECT_EQ(calls, 0) << "the plug-in called its host context (last: " << lastCall << ")"; }
};
