/*
 * Opens the module in a googletest global environment, before the tests run, and closes it after
 * them; a failed open is only recorded, then reported in whichever test asks for the module.
 */
#include "tests/module/module_fixture.h"

#include "tools/hostkit/build_bundle.h"
#include "tools/hostkit/plugin_host.h"

namespace {

struct ModuleEnvironment : testing::Environment {
  HostedModule module;
  std::string error;
  bool loaded = false;

  void SetUp() override { loaded = module.open(bundleThroughLink(bundlePath()), &error); }
  void TearDown() override { module.close(); }
};

// Registration must precede RUN_ALL_TESTS; googletest owns and deletes the object.
ModuleEnvironment* environment =
    static_cast<ModuleEnvironment*>(testing::AddGlobalTestEnvironment(new ModuleEnvironment));

}  // namespace

const LoadedModule& testModule() {
  EXPECT_TRUE(environment->loaded) << "module " << bundlePath() << " did not load: " << environment->error;
  return environment->module.loaded();
}

vst3::IPluginFactory* testFactory() {
  const LoadedModule& m = testModule();
  return m.getPluginFactory ? m.getPluginFactory() : nullptr;
}
