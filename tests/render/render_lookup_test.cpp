// Where quillrender finds the bundle when it is given no --plugin: by its own
// place, the environment and the VST 3 folders, in the documented order.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/render/render_fixture.h"
#include "tools/hostkit/build_bundle.h"
#include "tools/hostkit/module_loader.h"

namespace {

// A copy of quillrender run without --plugin (the dynamic loader's log
// tells which bundle it loaded). Each case lays out a scratch folder: the
// program in prog/bin, links to the bundle under test where the case says.
struct LookupCase {
  const char* name;
  std::vector<const char*> links;  // folders below the scratch folder holding a link to the bundle
  const char* envBundle;           // QUILLFILTER_BUNDLE below the scratch folder, or nullptr
  const char* loaded;              // the bundle loaded, below the scratch folder; nullptr: none found
};

void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

class RenderLookup : public RenderTest, public testing::WithParamInterface<LookupCase> {};

TEST_P(RenderLookup, LoadsTheFirstBundleInTheDocumentedOrder) {
  namespace fs = std::filesystem;
  const LookupCase& c = GetParam();
  const std::string program = path("prog/bin/quillrender");
  fs::create_directories(path("prog/bin"));
  fs::create_directories(path("home"));
  fs::copy_file(QF_QUILLRENDER, program);
  for (const char* folder : c.links) {
    fs::create_directories(path(folder));
    fs::create_directory_symlink(fs::absolute(bundlePath()), path(std::string(folder) + "/quillfilter.vst3"));
  }
  const bool systemHasOne =
      fs::exists("/usr/lib/vst3/quillfilter.vst3") || fs::exists("/usr/local/lib/vst3/quillfilter.vst3");
  if (!c.loaded && systemHasOne) GTEST_SKIP() << "a quillfilter.vst3 is installed in this machine's VST 3 folders";

  std::vector<std::string> env = {"HOME=" + path("home"), "LD_DEBUG=files", "PATH=/usr/bin:/bin"};
  if (c.envBundle) env.push_back("QUILLFILTER_BUNDLE=" + path(c.envBundle));
  const ToolRun run = runProgram(program, {"--response", "-"}, &env);
  if (c.loaded) {
    EXPECT_EQ(run.code, 0) << run.err;
    const std::string loaded = "file=" + bundleModulePath(path(c.loaded)) + " [0];  dynamically loaded";
    EXPECT_NE(run.err.find(loaded), std::string::npos) << "wanted " << loaded << " in\n" << run.err;
  } else {
    EXPECT_EQ(run.code, 5);
    EXPECT_NE(run.err.find("no quillfilter.vst3 found"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(path("prog/lib/vst3/quillfilter.vst3")), std::string::npos) << run.err;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Order, RenderLookup,
    testing::Values(
        LookupCase{"InstalledWithTheProgram",
                   {"prog/lib/vst3", "prog", "home/.vst3"},
                   nullptr,
                   "prog/lib/vst3/quillfilter.vst3"},
        LookupCase{"BesideTheProgramsFolder", {"prog", "home/.vst3"}, nullptr, "prog/quillfilter.vst3"},
        LookupCase{"UsersFolder", {"home/.vst3"}, nullptr, "home/.vst3/quillfilter.vst3"},
        LookupCase{"EnvironmentFirst", {"prog/lib/vst3", "other"}, "other/quillfilter.vst3", "other/quillfilter.vst3"},
        LookupCase{"NoneFound", {}, nullptr, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A bundle asked for through the environment is used or refused, never passed over.
TEST_F(RenderTest, MissingEnvironmentBundleExitsWithFive) {
  namespace fs = std::filesystem;
  fs::create_directories(path("prog/bin"));
  fs::create_directories(path("prog/lib/vst3"));
  fs::copy_file(QF_QUILLRENDER, path("prog/bin/quillrender"));
  fs::create_directory_symlink(fs::absolute(bundlePath()), path("prog/lib/vst3/quillfilter.vst3"));
  const std::vector<std::string> env = {"HOME=" + path("home"), "QUILLFILTER_BUNDLE=" + path("none.vst3")};
  const ToolRun run = runProgram(path("prog/bin/quillrender"), {"--response", "-"}, &env);
  EXPECT_EQ(run.code, 5);
  EXPECT_NE(run.err.find(path("none.vst3")), std::string::npos) << run.err;
}

}  // namespace
