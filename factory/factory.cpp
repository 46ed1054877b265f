// The class factory: vendor and class information, and the exported getter.
// It holds no state, so every function may run on any thread at any time.
#include "factory/factory.h"

#include <cstring>

#include "params/product.h"
#include "vst3/uid.h"

using namespace vst3;

namespace {

struct ClassData {
  const Uid* cid;
  const char* category;
  const char* name;
  const char16* nameW;
  uint32 classFlags;
  const char* subCategories;
};

// Index 0 is the component, index 1 its controller.
constexpr ClassData dataClasses[2] = {
    {.cid = &dataPluginCID,
     .category = "Audio Module Class",
     .name = dataProductName,
     .nameW = dataProductNameW,
     .classFlags = kDistributable,
     .subCategories = dataSubCategories},
    {.cid = &dataControllerCID,
     .category = "Component Controller Class",
     .name = dataControllerName,
     .nameW = dataVST3ControllerNameW,
     .classFlags = 0,
     .subCategories = ""},
};

const IPluginFactory factory = {&factoryVtbl};

// Text fields get their text and one terminator; the host's bytes after it stay.
// Every text copied is a constant that fits its field (checked below), and the
// copy stops at the field's end all the same.
template <std::size_t kFieldSize>
void copyText(char8 (&field)[kFieldSize], const char* text) {
  std::size_t length = 0;
  while (length + 1 < kFieldSize && text[length] != 0) ++length;
  std::memcpy(field, text, length);
  field[length] = 0;
}

// The vendor's addresses are build settings (refused when configuring if they
// do not fit); with their terminators, all texts fit the host's fields.
static_assert(sizeof(dataVendor) <= sizeof(PFactoryInfo::vendor));
static_assert(sizeof(dataVendorUrl) <= sizeof(PFactoryInfo::url));
static_assert(sizeof(dataVendorEmail) <= sizeof(PFactoryInfo::email));
static_assert(sizeof(dataProductName) <= sizeof(PClassInfo::name));
static_assert(sizeof(dataControllerName) <= sizeof(PClassInfo::name));
static_assert(sizeof(dataSubCategories) <= sizeof(PClassInfo2::subCategories));
static_assert(sizeof(dataProductVersion) <= sizeof(PClassInfo2::version));
static_assert(sizeof(dataSdkVersion) <= sizeof(PClassInfo2::sdkVersion));

const ClassData* classAt(int32 index) { return index == 0 || index == 1 ? &dataClasses[index] : nullptr; }

tresult factoryQueryInterface(IPluginFactory* self, const char* iid, void** obj) {
  if (!obj) return kInvalidArgument;
  if (uidEquals(iid, iidFUnknown) || uidEquals(iid, iidIPluginFactory) || uidEquals(iid, iidIPluginFactory2) ||
      uidEquals(iid, iidIPluginFactory3)) {
    *obj = self;
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

// The factory is static: its count is a constant.
uint32 factoryAddRef(IPluginFactory*) { return 1; }
uint32 factoryRelease(IPluginFactory*) { return 1; }

tresult factoryGetFactoryInfo(IPluginFactory*, PFactoryInfo* info) {
  if (!info) return kInvalidArgument;
  copyText(info->vendor, dataVendor);
  copyText(info->url, dataVendorUrl);
  copyText(info->email, dataVendorEmail);
  info->flags = kUnicode;
  return kResultOk;
}

int32 factoryCountClasses(IPluginFactory*) { return 2; }

// The fields that all three forms of class information share.
template <class Info>
void fillClassIdentity(Info* info, const ClassData* data) {
  std::memcpy(info->cid, data->cid->bytes, 16);
  info->cardinality = kManyInstances;
  copyText(info->category, data->category);
}

tresult factoryGetClassInfo(IPluginFactory*, int32 index, PClassInfo* info) {
  const ClassData* data = classAt(index);
  if (!data || !info) return kInvalidArgument;
  fillClassIdentity(info, data);
  copyText(info->name, data->name);
  return kResultOk;
}

tresult factoryGetClassInfo2(IPluginFactory*, int32 index, PClassInfo2* info) {
  const ClassData* data = classAt(index);
  if (!data || !info) return kInvalidArgument;
  fillClassIdentity(info, data);
  copyText(info->name, data->name);
  info->classFlags = data->classFlags;
  copyText(info->subCategories, data->subCategories);
  copyText(info->vendor, "");
  copyText(info->version, dataProductVersion);
  copyText(info->sdkVersion, dataSdkVersion);
  return kResultOk;
}

// The UTF-16 fields take their whole 64-unit arrays.
tresult factoryGetClassInfoUnicode(IPluginFactory*, int32 index, PClassInfoW* info) {
  const ClassData* data = classAt(index);
  if (!data || !info) return kInvalidArgument;
  fillClassIdentity(info, data);
  std::memcpy(info->name, data->nameW, sizeof info->name);
  info->classFlags = data->classFlags;
  copyText(info->subCategories, data->subCategories);
  info->vendor[0] = 0;
  std::memcpy(info->version, dataProductVersionW, sizeof info->version);
  std::memcpy(info->sdkVersion, dataVST3SDKVersionW, sizeof info->sdkVersion);
  return kResultOk;
}

// The factory needs nothing from the host.
tresult factorySetHostContext(IPluginFactory*, FUnknown*) { return kNotImplemented; }

}  // namespace

const IPluginFactoryVtbl factoryVtbl = {
    .unknown = {.queryInterface = factoryQueryInterface, .addRef = factoryAddRef, .release = factoryRelease},
    .getFactoryInfo = factoryGetFactoryInfo,
    .countClasses = factoryCountClasses,
    .getClassInfo = factoryGetClassInfo,
    .createInstance = factoryCreateInstance,
    .getClassInfo2 = factoryGetClassInfo2,
    .getClassInfoUnicode = factoryGetClassInfoUnicode,
    .setHostContext = factorySetHostContext,
};

VST3_EXPORT IPluginFactory* GetPluginFactory() { return const_cast<IPluginFactory*>(&factory); }
