// The bundle's moduleinfo.json says what the module's factory says, field by
// field, with no key a host's strict parser would reject.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "tools/hostkit/build_bundle.h"
#include "tools/hostkit/plugin_host.h"

using namespace vst3;
using Json = nlohmann::json;

namespace {

// The length is capped at the array size, so a field filled to its last byte, with no terminator,
// is still read within bounds.
std::string text(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

std::set<std::string> keys(const Json& object) {
  std::set<std::string> out;
  for (auto it = object.begin(); it != object.end(); ++it) out.insert(it.key());
  return out;
}

// The 16 bytes of an identifier written as 32 hex digits, in this platform's byte order.
Uid uidOfText(const std::string& hex) {
  // Eight digits make one word, so characters 0 to 7 give w[0] and 24 to 31 give w[3]. The caller
  // asserts a length of 32 first, because substr throws when its start lies past the end.
  uint32 w[4] = {};
  for (int i = 0; i < 4; ++i) w[i] = static_cast<uint32>(std::stoul(hex.substr(8 * i, 8), nullptr, 16));
  return uidFromWords(w[0], w[1], w[2], w[3]);
}

// Opens the module and parses the JSON afresh for each test. A fatal failure in SetUp keeps the
// test body from running, so the bodies can rely on both.
class ModuleInfo : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(module.open(bundlePath(), &error)) << error;
    std::ifstream file(bundlePath() + "/Contents/Resources/moduleinfo.json");
    ASSERT_TRUE(file) << "no moduleinfo.json in " << bundlePath();
    info = Json::parse(file);
  }
  HostedModule module;
  Json info;
};

TEST_F(ModuleInfo, TopLevelAndFactoryInfoMatchTheFactory) {
  // Comparing whole key sets makes an extra key fail as well as a missing one. It has to come
  // before the lookups below: operator[] on a non-const Json object inserts a key that is absent.
  EXPECT_EQ(keys(info), (std::set<std::string>{"Name", "Version", "Factory Info", "Classes"}));
  EXPECT_EQ(info["Name"], "quillfilter");

  IPluginFactory* f = module.factory();
  PFactoryInfo fi{};
  ASSERT_EQ(f->vtbl->getFactoryInfo(f, &fi), kResultOk);
  const Json& j = info["Factory Info"];
  EXPECT_EQ(j["Vendor"], text(fi.vendor, sizeof fi.vendor));
  EXPECT_EQ(j["URL"], text(fi.url, sizeof fi.url));
  EXPECT_EQ(j["E-Mail"], text(fi.email, sizeof fi.email));
  const Json& flags = j["Flags"];
  EXPECT_EQ(keys(flags), (std::set<std::string>{"Unicode", "Classes Discardable", "Component Non Discardable"}));
  EXPECT_EQ(flags["Unicode"], (fi.flags & kUnicode) != 0);
  EXPECT_EQ(flags["Classes Discardable"], (fi.flags & kClassesDiscardable) != 0);
  EXPECT_EQ(flags["Component Non Discardable"], (fi.flags & kComponentNonDiscardable) != 0);
}

// Hosts read the Unicode class information first; an empty class vendor is the factory's.
TEST_F(ModuleInfo, EveryClassMatchesItsUnicodeClassInfo) {
  IPluginFactory* f = module.factory();
  void* obj = nullptr;
  // The query hands back a reference of its own, which the release at the end of the test gives
  // up.
  ASSERT_EQ(f->vtbl->unknown.queryInterface(f, reinterpret_cast<const char*>(iidIPluginFactory3.bytes), &obj),
            kResultOk);
  IPluginFactory* f3 = static_cast<IPluginFactory*>(obj);
  PFactoryInfo fi{};
  f->vtbl->getFactoryInfo(f, &fi);

  const Json& classes = info["Classes"];
  // Equal sizes are asserted before the loop because indexing a const Json array past its end is
  // undefined.
  ASSERT_EQ(classes.size(), static_cast<size_t>(f->vtbl->countClasses(f)));
  std::string audioVersion;
  for (int32 i = 0; i < f->vtbl->countClasses(f); ++i) {
    SCOPED_TRACE("class " + std::to_string(i));
    PClassInfoW w{};
    ASSERT_EQ(f3->vtbl->getClassInfoUnicode(f3, i, &w), kResultOk);
    const Json& c = classes[i];
    std::set<std::string> expected = {"CID",     "Category",   "Name",        "Vendor",
                                      "Version", "SDKVersion", "Class Flags", "Cardinality"};
    const std::string subs = text(w.subCategories, sizeof w.subCategories);
    // The key is expected only for a class that has subcategories; for one without, its presence
    // is a failure.
    if (!subs.empty()) expected.insert("Sub Categories");
    EXPECT_EQ(keys(c), expected);

    const std::string cid = c["CID"];
    ASSERT_EQ(cid.size(), 32u);
    EXPECT_EQ(cid.find_first_not_of("0123456789ABCDEF"), std::string::npos) << cid;
    // Compares the bytes rather than the text, so the word order of the platform's identifier
    // layout is covered too.
    EXPECT_EQ(std::memcmp(uidOfText(cid).bytes, w.cid, 16), 0) << cid;
    EXPECT_EQ(c["Category"], text(w.category, sizeof w.category));
    EXPECT_EQ(c["Name"], utf8FromUtf16(w.name, 64));
    const std::string vendor = utf8FromUtf16(w.vendor, 64);
    EXPECT_EQ(c["Vendor"], vendor.empty() ? text(fi.vendor, sizeof fi.vendor) : vendor);
    EXPECT_EQ(c["Version"], utf8FromUtf16(w.version, 64));
    EXPECT_EQ(c["SDKVersion"], utf8FromUtf16(w.sdkVersion, 64));
    EXPECT_EQ(c["Class Flags"], w.classFlags);
    EXPECT_EQ(c["Cardinality"], w.cardinality);
    if (!subs.empty()) {
      std::string joined;
      // The JSON holds a list where the factory holds one string: "Fx" and "Filter" join to
      // "Fx|Filter", so order counts as well.
      for (const Json& s : c["Sub Categories"]) joined += (joined.empty() ? "" : "|") + s.get<std::string>();
      EXPECT_EQ(joined, subs);
    }
    if (c["Category"] == "Audio Module Class") audioVersion = c["Version"];
  }
  // Still empty if no class had the audio category; without this check, an empty top-level version
  // would then match.
  EXPECT_FALSE(audioVersion.empty());
  EXPECT_EQ(info["Version"], audioVersion);
  f3->vtbl->unknown.release(f3);
}

}  // namespace
