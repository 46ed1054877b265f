/*
 * Checks how two global strings, bindir and datadir, are derived from a module's path, and how the
 * global count refs governs their release. moduleDirsRelease returns true while the count stays
 * above zero after it. Since the globals outlive a test, the fixture releases until it returns
 * false.
 */
#include <gtest/gtest.h>

#include <string>

#include "module/dirs.h"

namespace {

struct DirsFixture : testing::Test {
  void TearDown() override {
    while (moduleDirsRelease()) {
    }
  }
};

TEST_F(DirsFixture, CutsTheLastTwoComponents) {
  struct Case {
    const char* path;
    char separator;
    const char* bin;
    const char* data;
  };
  const Case cases[] = {
      {"/a/b/c/m", '/', "/a/b/c", "/a/b/Resources"},
      {"/x.vst3/Contents/x86_64-linux/x.so", '/', "/x.vst3/Contents/x86_64-linux", "/x.vst3/Contents/Resources"},
      {"/b/m", '/', "/b", "/Resources"},
      {"C:\\a\\b\\c\\m", '\\', "C:\\a\\b\\c", "C:\\a\\b\\Resources"},
  };
  // With "/a/b/c/m" the last cut leaves "/a/b/c" for bindir; the next leaves "/a/b", to which the
  // separator and Resources are added.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string path = c.path;
    ASSERT_TRUE(moduleDirsDerive(path.data(), c.separator));
    EXPECT_STREQ(bindir, c.bin);
    EXPECT_STREQ(datadir, c.data);
    refs = 1;
    EXPECT_FALSE(moduleDirsRelease());
    EXPECT_EQ(bindir, nullptr);
    EXPECT_EQ(datadir, nullptr);
  }
}

TEST_F(DirsFixture, TooFewSeparatorsFailCleanly) {
  // At most one separator each, while the derivation needs two.
  for (const char* p : {"m", "/m", "C:m", "C:\\m"}) {
    SCOPED_TRACE(p);
    std::string path = p;
    EXPECT_FALSE(moduleDirsDerive(path.data(), p[1] == ':' ? '\\' : '/'));
    EXPECT_EQ(bindir, nullptr);
    EXPECT_EQ(datadir, nullptr);
  }
}

TEST_F(DirsFixture, UnmatchedExitIsIgnored) {
  ASSERT_EQ(refs, 0);
  EXPECT_FALSE(moduleDirsRelease());
  EXPECT_EQ(refs, 0);
  refs = 2;
  EXPECT_TRUE(moduleDirsRelease());
  EXPECT_FALSE(moduleDirsRelease());
  EXPECT_FALSE(moduleDirsRelease());
  EXPECT_EQ(refs, 0);
}

TEST(FormatAlloc, MeasuresAndFormats) {
  char* s = x_asprintf("%s%cResources", "/a/b", '/');
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s, "/a/b/Resources");
  free(s);
}

}  // namespace
