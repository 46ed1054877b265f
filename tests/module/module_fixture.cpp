#include "tests/module/module_fixture.h"

#include <gtest/gtest.h>

namespace {

struct ModuleEnvironment : testing::Environment {
  LoadedModule module;
  bool loaded = false;

  void SetUp() override {
    loaded = moduleLoad(bundleModulePath(bundleThroughLink(bundlePath())), &module);
    if (loaded && module.moduleEntry) loaded = module.moduleEntry(nullptr);
  }
  void TearDown() override {
    if (loaded && module.moduleExit) module.moduleExit();
    moduleUnload(&module);
  }
};

ModuleEnvironment* environment =
    static_cast<ModuleEnvironment*>(testing::AddGlobalTestEnvironment(new ModuleEnvironment));

}  // namespace

const LoadedModule& testModule() {
  EXPECT_TRUE(environment->loaded) << "module " << bundlePath() << " did not load";
  return environment->module;
}

vst3::IPluginFactory* testFactory() {
  const LoadedModule& m = testModule();
  return m.getPluginFactory ? m.getPluginFactory() : nullptr;
}
