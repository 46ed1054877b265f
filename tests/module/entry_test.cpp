#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "tests/module/module_fixture.h"

namespace {

TEST(ModuleEntry, ExportsTheHostEntryPoints) {
  const LoadedModule& m = testModule();
  ASSERT_NE(m.getPluginFactory, nullptr);
#if !defined(_WIN32)
  EXPECT_NE(m.moduleEntry, nullptr);
  EXPECT_NE(m.moduleExit, nullptr);
#endif
  // The factory does not depend on the entry having run.
  EXPECT_NE(m.getPluginFactory(), nullptr);
  EXPECT_EQ(m.getPluginFactory(), m.getPluginFactory());
}

#if !defined(_WIN32)
TEST(ModuleEntry, CountsEntriesAndExits) {
  const LoadedModule& m = testModule();
  ASSERT_NE(m.moduleEntry, nullptr);
  // The test environment holds one entry; give it back to start from zero.
  EXPECT_FALSE(m.moduleExit());
  EXPECT_TRUE(m.moduleEntry(nullptr));
  EXPECT_TRUE(m.moduleEntry(nullptr));
  EXPECT_TRUE(m.moduleExit());
  EXPECT_FALSE(m.moduleExit());
  EXPECT_FALSE(m.moduleExit());  // unmatched: ignored
  // Re-entry after a full exit, and the environment's entry restored.
  EXPECT_TRUE(m.moduleEntry(nullptr));
}
#endif

#if defined(QF_PROBE_BUNDLE)
// The probe module carries the same entry code and reports what it derived.
TEST(ModuleEntry, DerivesCanonicalDirectoriesOnFirstEntryOnly) {
  LoadedModule probe;
  const std::string link = bundleThroughLink(QF_PROBE_BUNDLE);
  ASSERT_NE(link, QF_PROBE_BUNDLE);
  ASSERT_TRUE(moduleLoad(bundleModulePath(link), &probe));
  using ProbeFn = void (*)(const char**, const char**, int*);
  auto dirs = reinterpret_cast<ProbeFn>(moduleSymbol(probe, "quillfilterProbeDirs"));
  ASSERT_NE(dirs, nullptr);

  char* real = realpath(QF_PROBE_BUNDLE, nullptr);
  ASSERT_NE(real, nullptr);
  const std::string bundle = real;
  free(real);
  const char* bin = nullptr;
  const char* data = nullptr;
  int count = -1;

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(probe.moduleEntry(nullptr));
    dirs(&bin, &data, &count);
    EXPECT_EQ(count, 1);
    ASSERT_NE(bin, nullptr);
    EXPECT_EQ(std::string(bin), bundle + "/Contents/" QF_BUNDLE_ARCH_DIR);
    EXPECT_EQ(std::string(data), bundle + "/Contents/Resources");

    const char* firstBin = bin;
    EXPECT_TRUE(probe.moduleEntry(nullptr));
    dirs(&bin, &data, &count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(bin, firstBin);  // a nested entry keeps the first entry's paths

    EXPECT_TRUE(probe.moduleExit());
    dirs(&bin, &data, &count);
    EXPECT_EQ(bin, firstBin);
    EXPECT_FALSE(probe.moduleExit());
    dirs(&bin, &data, &count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(bin, nullptr);
    EXPECT_EQ(data, nullptr);
    EXPECT_FALSE(probe.moduleExit());
    dirs(&bin, &data, &count);
    EXPECT_EQ(count, 0);
  }
  moduleUnload(&probe);
}
#endif

}  // namespace
