#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "tests/module/module_fixture.h"
#include "tools/sheet/product_sheet.h"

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

// Threads that start and end while the module is loaded (on Windows each one
// reaches DllMain) leave it working.
TEST(ModuleEntry, ThreadsComingAndGoingChangeNothing) {
  vst3::IPluginFactory* f = testFactory();
  ASSERT_NE(f, nullptr);
  vst3::int32 countInThread = -1;
  vst3::tresult infoInThread = vst3::kResultFalse;
  std::thread worker([&] {
    vst3::PFactoryInfo info;
    infoInThread = f->vtbl->getFactoryInfo(f, &info);
    countInThread = f->vtbl->countClasses(f);
  });
  worker.join();
  EXPECT_EQ(infoInThread, vst3::kResultOk);
  EXPECT_EQ(countInThread, 2);
  vst3::PFactoryInfo info;
  std::memset(&info, 0, sizeof info);
  EXPECT_EQ(f->vtbl->getFactoryInfo(f, &info), vst3::kResultOk);
  EXPECT_STREQ(info.vendor, sheet::vendor);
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

#if defined(QF_PROBE_BUNDLE) && !defined(_WIN32)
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

#if defined(QF_PROBE_BUNDLE) && defined(_WIN32)
using ProbeFn = void (*)(const char**, const char**, int*);

// Process attach (loading) derives the directories from the module's own
// file; thread attach and detach leave them alone; detach and a new load
// derive them again.
TEST(ModuleEntry, DllMainDerivesDirectoriesOnProcessAttach) {
  char full[MAX_PATH];
  const DWORD length = GetFullPathNameA(QF_PROBE_BUNDLE, MAX_PATH, full, nullptr);
  ASSERT_GT(length, 0u);
  ASSERT_LT(length, static_cast<DWORD>(MAX_PATH));
  const std::string bundle = full;
  ASSERT_EQ(bundle.find('/'), std::string::npos) << bundle;

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    LoadedModule probe;
    ASSERT_TRUE(moduleLoad(bundleModulePath(QF_PROBE_BUNDLE), &probe));  // attach returned TRUE
    EXPECT_EQ(probe.moduleEntry, nullptr);
    EXPECT_EQ(probe.moduleExit, nullptr);
    auto dirs = reinterpret_cast<ProbeFn>(moduleSymbol(probe, "quillfilterProbeDirs"));
    ASSERT_NE(dirs, nullptr);
    const char* bin = nullptr;
    const char* data = nullptr;
    int count = -1;
    dirs(&bin, &data, &count);
    EXPECT_EQ(count, 1);
    ASSERT_NE(bin, nullptr);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(bin), bundle + "\\Contents\\" QF_BUNDLE_ARCH_DIR);
    EXPECT_EQ(std::string(data), bundle + "\\Contents\\Resources");

    // A second load of a loaded module only counts a loader reference.
    LoadedModule again;
    ASSERT_TRUE(moduleLoad(bundleModulePath(QF_PROBE_BUNDLE), &again));
    const char* binThen = nullptr;
    const char* dataThen = nullptr;
    dirs(&binThen, &dataThen, &count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(binThen, bin);
    moduleUnload(&again);

    std::thread worker([&] { dirs(&binThen, &dataThen, &count); });
    worker.join();
    EXPECT_EQ(count, 1);
    EXPECT_EQ(binThen, bin);
    EXPECT_EQ(dataThen, data);
    dirs(&binThen, &dataThen, &count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(binThen, bin);
    EXPECT_EQ(std::string(dataThen), bundle + "\\Contents\\Resources");
    moduleUnload(&probe);
  }
}
#endif

}  // namespace
