// Build-time program: loads a built bundle as a host does and writes its
// Contents/Resources/moduleinfo.json from the factory's own answers, so the
// file can never disagree with the module.
//   qf_moduleinfo BUNDLE
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tools/hostkit/plugin_host.h"
#include "tools/hostkit/uid_text.h"

using namespace vst3;
using Json = nlohmann::ordered_json;

namespace {

// Stops at the first zero byte or at size, whichever comes first, so a field filled to its last
// byte without a terminator is still read within its bounds.
std::string text(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// Splits on '|' and drops empty parts: "Fx||EQ" gives ["Fx", "EQ"], and an empty list gives [].
// The loop has no end condition because the part after the last bar must still be added; it
// returns once find reports no further bar.
Json subCategories(const std::string& list) {
  Json out = Json::array();
  size_t start = 0;
  for (size_t bar = list.find('|');; bar = list.find('|', start)) {
    const std::string part = list.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    if (!part.empty()) out.push_back(part);
    if (bar == std::string::npos) return out;
    start = bar + 1;
  }
}

// The factory's later version, if it grants it (one counted reference), or null.
IPluginFactory* later(IPluginFactory* factory, const Uid& iid) {
  // A granted pointer must be released by the caller; moduleInfo does so once its class loop is
  // done. A refusal is a normal answer and makes classJson fall back to an older form.
  void* obj = nullptr;
  if (factory->vtbl->unknown.queryInterface(factory, reinterpret_cast<const char*>(iid.bytes), &obj) != kResultOk)
    return nullptr;
  return static_cast<IPluginFactory*>(obj);
}

// The same factory seen through up to three interfaces. base is borrowed from the caller and must
// not be released here; two and three are null or hold one reference each. A newer method is
// called only through the pointer that was granted for it.
struct Factories {
  IPluginFactory* base;
  IPluginFactory* two;
  IPluginFactory* three;
};

// One class as a host reads it: the Unicode form first, then form 2, then the
// basic form; an empty class vendor is the factory's vendor.
bool classJson(const Factories& f, int32 index, const std::string& factoryVendor, Json* out) {
  // Each form is tried only when the one before it is absent or fails for this index, so a single
  // class may fall back while others use the Unicode form. The basic form has no flags,
  // subcategories, vendor, version or SDK version; those keep the empty and zero values set here.
  PClassInfoW w{};
  PClassInfo2 two{};
  PClassInfo one{};
  std::string cid, category, name, vendor, version, sdk, subs;
  uint32 flags = 0;
  int32 cardinality = 0;
  if (f.three && f.three->vtbl->getClassInfoUnicode(f.three, index, &w) == kResultOk) {
    cid = uidText(w.cid);
    cardinality = w.cardinality;
    category = text(w.category, sizeof w.category);
    name = utf8FromUtf16(w.name, 64);
    flags = w.classFlags;
    subs = text(w.subCategories, sizeof w.subCategories);
    vendor = utf8FromUtf16(w.vendor, 64);
    version = utf8FromUtf16(w.version, 64);
    sdk = utf8FromUtf16(w.sdkVersion, 64);
  } else if (f.two && f.two->vtbl->getClassInfo2(f.two, index, &two) == kResultOk) {
    cid = uidText(two.cid);
    cardinality = two.cardinality;
    category = text(two.category, sizeof two.category);
    name = text(two.name, sizeof two.name);
    flags = two.classFlags;
    subs = text(two.subCategories, sizeof two.subCategories);
    vendor = text(two.vendor, sizeof two.vendor);
    version = text(two.version, sizeof two.version);
    sdk = text(two.sdkVersion, sizeof two.sdkVersion);
  } else if (f.base->vtbl->getClassInfo(f.base, index, &one) == kResultOk) {
    cid = uidText(one.cid);
    cardinality = one.cardinality;
    category = text(one.category, sizeof one.category);
    name = text(one.name, sizeof one.name);
  } else {
    return false;
  }
  if (vendor.empty()) vendor = factoryVendor;
  // The JSON type keeps insertion order, so the order of these assignments is the order of the
  // keys in the file.
  Json c;
  c["CID"] = cid;
  c["Category"] = category;
  c["Name"] = name;
  c["Vendor"] = vendor;
  c["Version"] = version;
  c["SDKVersion"] = sdk;
  // The key is left out altogether when no subcategory remains, rather than written as an empty
  // array.
  const Json list = subCategories(subs);
  if (!list.empty()) c["Sub Categories"] = list;
  c["Class Flags"] = flags;
  c["Cardinality"] = cardinality;
  *out = c;
  return true;
}

// Fills *out only on success and *error only on failure. The factory stays the caller's and must
// remain loaded throughout the call.
bool moduleInfo(IPluginFactory* factory, const std::string& moduleName, Json* out, std::string* error) {
  PFactoryInfo info{};
  if (factory->vtbl->getFactoryInfo(factory, &info) != kResultOk) {
    *error = "getFactoryInfo failed";
    return false;
  }
  const std::string vendor = text(info.vendor, sizeof info.vendor);
  const Factories f = {factory, later(factory, iidIPluginFactory2), later(factory, iidIPluginFactory3)};
  Json classes = Json::array();
  const int32 count = factory->vtbl->countClasses(factory);
  bool ok = true;
  // The first class that no form describes ends the loop, so a partial class list is never
  // returned.
  for (int32 i = 0; ok && i < count; ++i) {
    Json c;
    ok = classJson(f, i, vendor, &c);
    if (ok)
      classes.push_back(c);
    else
      *error = "no class information for class " + std::to_string(i);
  }
  // Released before the test of ok, so that the failure path gives back its references too.
  if (f.two) f.two->vtbl->unknown.release(f.two);
  if (f.three) f.three->vtbl->unknown.release(f.three);
  if (!ok) return false;
  // The module's version is its audio class's version.
  std::string version;
  // The first match in factory order decides; with no such class the version stays an empty
  // string.
  for (const Json& c : classes)
    if (c["Category"] == "Audio Module Class") {
      version = c["Version"];
      break;
    }
  Json flags;
  flags["Unicode"] = (info.flags & kUnicode) != 0;
  flags["Classes Discardable"] = (info.flags & kClassesDiscardable) != 0;
  flags["Component Non Discardable"] = (info.flags & kComponentNonDiscardable) != 0;
  Json j;
  j["Name"] = moduleName;
  j["Version"] = version;
  // A braced list whose elements are all pairs starting with a string becomes a JSON object, not
  // an array.
  j["Factory Info"] = {{"Vendor", vendor},
                       {"URL", text(info.url, sizeof info.url)},
                       {"E-Mail", text(info.email, sizeof info.email)},
                       {"Flags", flags}};
  j["Classes"] = classes;
  *out = j;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qf_moduleinfo BUNDLE.vst3\n");
    return 1;
  }
  namespace fs = std::filesystem;
  fs::path bundle = fs::path(argv[1]);
  // A path ending in a slash has an empty filename: "X.vst3/" becomes "X.vst3", whose stem "X" is
  // the module name passed on below. Without this step the stem would be empty.
  if (!bundle.has_filename()) bundle = bundle.parent_path();
  std::string error;
  HostedModule module;
  if (!module.open(bundle.string(), &error)) {
    std::fprintf(stderr, "qf_moduleinfo: %s\n", error.c_str());
    return 1;
  }
  Json j;
  if (!moduleInfo(module.factory(), bundle.stem().string(), &j, &error)) {
    std::fprintf(stderr, "qf_moduleinfo: %s\n", error.c_str());
    return 1;
  }
  // The JSON holds its own copies of all strings, so the module can be closed before anything is
  // written.
  module.close();

  const fs::path dir = bundle / "Contents" / "Resources";
  const fs::path target = dir / "moduleinfo.json";
  // The temporary file sits beside its target, so the rename stays within one directory and a
  // failed write leaves an existing moduleinfo.json as it was.
  const fs::path temp = dir / "moduleinfo.json.tmp";
  std::error_code ec;
  // The result is not tested here: if the directory is missing, opening the file below fails, and
  // the flush test reports it.
  fs::create_directories(dir, ec);
  {
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    file << j.dump(2) << '\n';
    // Flushing pushes buffered text out so that a write error shows now, before the rename. The
    // enclosing block then closes the file, since some platforms refuse to rename an open one.
    if (!file.flush()) {
      std::fprintf(stderr, "qf_moduleinfo: cannot write %s\n", temp.string().c_str());
      return 1;
    }
  }
  fs::rename(temp, target, ec);
  if (ec) {
    std::fprintf(stderr, "qf_moduleinfo: cannot write %s: %s\n", target.string().c_str(), ec.message().c_str());
    // This reuses ec, so it has to come after the message that prints the rename's error.
    fs::remove(temp, ec);
    return 1;
  }
  return 0;
}
